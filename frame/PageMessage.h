#pragma once
// A message a page raises, kept as the means to write it: a window still
// showing it writes it again when the language changes.

#include <QString>

#include <functional>

struct PageMessage {
    std::function<QString()> title;
    std::function<QString()> text;
    // The box's extra button; none when empty.
    std::function<QString()> function;
    int durationSec = 5;
};

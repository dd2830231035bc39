#pragma once

#include <QString>

// The application style sheet that helper dialogs apply; empty until the
// settings provide one.
QString currentStyleSheet();

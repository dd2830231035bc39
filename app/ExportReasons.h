#pragma once
// Why an export or a conversion ended early or made no file: one sentence
// per reason, shared by the window's export and the converter so that each
// is translated once.

#include <QString>

struct SkippedData;

// The sentence for `reason` (an EXPORT_FAILURE_ code) in the current language.
QString exportReasonText(int reason);

// One damaged stretch a file left out or stood a picture in for, as the
// converter's row and the export's message both word it.
QString exportStretchText(const SkippedData &stretch);

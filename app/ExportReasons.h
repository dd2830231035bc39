#pragma once
// Why an export or a conversion ended early or made no file: one sentence
// per reason, shared by the window's export and the converter so that each
// is translated once.

#include <QString>

// The sentence for `reason` (an EXPORT_FAILURE_ code) in the current language.
QString exportReasonText(int reason);

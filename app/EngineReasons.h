#pragma once
// The reasons the engine gives for a recording or table it cannot use are
// plain English codes; the window shows them in the chosen language.

#include <QString>

// `reason` as the engine wrote it, in the current language. Its numbers,
// dates and names are kept; a reason the table does not know is shown as it
// came.
QString engineReasonText(const QString &reason);

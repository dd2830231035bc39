#pragma once

#include "platform/Platform.h"

#include <QString>

// The top-level window titled `title` of a running process whose executable
// file is named `processName`, or 0. A name with a quote character finds
// nothing. No process is started for the search.
platform::WindowHandle findProcessWindow(const QString &processName, const QString &title);

#pragma once
// The compiled pictures and shaders (":/ORVA/...", ":/OEVENT/...",
// ":/SHADERS/..."). A static library's resources register only when asked:
// call this once before loading any ":/" path. Calling it again does nothing.

void oplayerInitResources();

#pragma once
// Makes the capture masking dialog the settings dialog's "Masking Tool".
// Start-up calls it once, before any settings dialog is built.

void installCaptureMaskingTool();

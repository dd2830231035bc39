#pragma once
// Looks shared by the dialog forms.

// Untitled group boxes that only hold buttons: no frame and no room around
// them, so the forms keep their sizes.
constexpr const char *kButtonBoxStyle = "QGroupBox{border:none; margin:0px; padding:0px;}";

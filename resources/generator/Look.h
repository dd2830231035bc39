#pragma once
// Colours and names a picture is drawn with, taken from its path: the folder
// gives the skin or edition tint and the product name, the file name gives
// the state (normal, highlighted, pressed, disabled, gray, white).

#include <QColor>
#include <QString>

enum class GlyphState { Normal, Hot, Pressed, Disabled, Gray, White };

struct Look {
    QString folder;    // "", "gray", "light", "felo_s", "zv", "pavixton", "yul"
    QString product;   // product name of the folder's edition, for logos
    GlyphState state = GlyphState::Normal;
    QColor ink;        // colour of the glyph in this state
    QColor baseInk;    // colour of the glyph in the normal state
    QColor accent;     // highlight colour of the folder
    QColor panel;      // fill of tabs and plates behind a glyph
};

// `path` is the resource path, such as ":/ORVA/images/gray/btn_play/bt_play_p_32.png".
Look lookForPath(const QString &path);

// File name without folder and extension: "bt_play_p_32".
QString pictureStem(const QString &path);

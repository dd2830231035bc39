/*
 * Turns a picture's resource path into the Look it is drawn with: colours, product name and button
 * state. The folder after the images directory selects a row of the constant table, with the first
 * row as fallback, while words in the file name select the state. The final ink depends on both,
 * so lookForPath settles them before its switch.
 */
#include "Look.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Colours are 0xAARRGGBB. An empty folder marks the default row, which must stay first.
struct FolderLook {
    const char *folder;
    const char *product;
    QRgb accent;
    QRgb ink;
    QRgb panel;
};

// Inks are mid-light so that a glyph reads on the dark skins and on the light
// ones; the light folder carries darker inks for its light backgrounds.
const FolderLook kFolders[] = {
    {"", "ORVA", 0xff3d9be9, 0xffa9b4c2, 0xff2b313a},
    {"gray", "ORVA", 0xffdfe3e8, 0xffa3a8ae, 0xff4a4e54},
    {"light", "ORVA", 0xff1f6fc5, 0xff4a5563, 0xffd9dee5},
    {"felo_s", "TarrickCMS", 0xff17a99b, 0xffa9b8b6, 0xff23312f},
    {"zv", "Y8CMS", 0xfff08c2a, 0xffe6e9ed, 0xff33302c},
    {"pavixton", "PAVS", 0xff48a860, 0xffa9b4c2, 0xff27332a},
    {"yul", "LIRM", 0xff8a6bd6, 0xffa9b4c2, 0xff2e2a3a},
};

// The first match wins, so order matters: "white" counts anywhere in the name and beats the rest.
// The others must be whole words between underscores: "play_p" is Hot, "play" is Normal.
GlyphState stateOf(const QString &stem)
{
    static const QRegularExpression press(QStringLiteral("(^|_)press(_|$)"));
    static const QRegularExpression hot(QStringLiteral("(^|_)p(_|$)"));
    static const QRegularExpression disabled(QStringLiteral("(^|_)dis(_|$)"));
    static const QRegularExpression gray(QStringLiteral("(^|_)gray(_|$)"));
    if (stem.contains(QLatin1String("white")))
        return GlyphState::White;
    if (press.match(stem).hasMatch())
        return GlyphState::Pressed;
    if (hot.match(stem).hasMatch())
        return GlyphState::Hot;
    if (disabled.match(stem).hasMatch())
        return GlyphState::Disabled;
    if (gray.match(stem).hasMatch())
        return GlyphState::Gray;
    return GlyphState::Normal;
}

} // namespace

// Cuts at the last dot only, so "a/b.c.png" gives "b.c".
QString pictureStem(const QString &path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

Look lookForPath(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // ":", "ORVA", "images", <folder?>, ...
    const FolderLook *folder = &kFolders[0];
    for (int i = 0; i + 1 < parts.size(); ++i) {
        // A folder needs a file after it: "images/gray/x.png" selects the gray row, but in
        // "images/gray.png" the next part is the picture itself, so the default stays.
        if (!parts.at(i).startsWith(QLatin1String("images")) || i + 2 >= parts.size())
            continue;
        for (const FolderLook &f : kFolders) {
            if (*f.folder && parts.at(i + 1) == QLatin1String(f.folder))
                folder = &f;
        }
        break;
    }

    Look look;
    look.folder = QString::fromLatin1(folder->folder);
    look.product = QString::fromLatin1(folder->product);
    // The state comes from the file name alone; a folder called gray does not make its pictures
    // Gray.
    look.state = stateOf(pictureStem(path));
    look.accent = QColor::fromRgba(folder->accent);
    look.baseInk = QColor::fromRgba(folder->ink);
    look.panel = QColor::fromRgba(folder->panel);
    switch (look.state) {
    case GlyphState::Normal:
        look.ink = look.baseInk;
        break;
    case GlyphState::Hot:
        look.ink = look.accent;
        break;
    case GlyphState::Pressed:
        look.ink = look.accent.darker(135);
        break;
    case GlyphState::Disabled:
        look.ink = QColor(0x5d, 0x66, 0x70);
        break;
    case GlyphState::Gray:
        // Named grey, yet the button works (the tile's capture camera): it
        // wears its neighbours' ink, not a disabled one's.
        look.ink = look.baseInk;
        break;
    case GlyphState::White:
        look.ink = Qt::white;
        break;
    }
    return look;
}

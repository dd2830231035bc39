#include "TileWords.h"

#include <QCoreApplication>

namespace tilewords {

namespace {
// One context for all: "No Data" and the marks were the tile's texts already.
const char kContext[] = "NDWidget";
const char *const kSources[Count] = {
    QT_TRANSLATE_NOOP("NDWidget", "PLAY"),    QT_TRANSLATE_NOOP("NDWidget", "PAUSE"),
    QT_TRANSLATE_NOOP("NDWidget", "LIVE"),    QT_TRANSLATE_NOOP("NDWidget", "No Data"),
    QT_TRANSLATE_NOOP("NDWidget", "Waiting for frames.."),
    QT_TRANSLATE_NOOP("NDWidget", "PTZ"),     QT_TRANSLATE_NOOP("NDWidget", "D-ZOOM"),
    QT_TRANSLATE_NOOP("NDWidget", "No Channel"), QT_TRANSLATE_NOOP("NDWidget", "Video Loss"),
};
} // namespace

QString text(Word word)
{
    if (word <= None || word >= Count)
        return QString();
    return QCoreApplication::translate(kContext, kSources[word]);
}

Word find(const QString &shown)
{
    if (shown.isEmpty())
        return None;
    for (int w = 0; w < Count; ++w) {
        if (text(Word(w)) == shown)
            return Word(w);
    }
    return None;
}

} // namespace tilewords

/*
 * Turns a word's number into text in the current language and back. text translates anew on each
 * call and fills in a code where the translation has a place for it. find translates the table and
 * compares, so it knows a text only while the language it was made in is in use: look the word up
 * before a language switch, not after.
 */
#include "TileWords.h"

#include <QCoreApplication>

namespace tilewords {

namespace {
// kSources is indexed by Word, so its rows must stay in the enum's order.
struct Source {
    const char *context;
    const char *text;
};
// The tile's own words are in its context; a device site's reports keep the
// page's, where they were written first.
const Source kSources[Count] = {
    {"NDWidget", QT_TRANSLATE_NOOP("NDWidget", "PLAY")},
    {"NDWidget", QT_TRANSLATE_NOOP("NDWidget", "PAUSE")},
    {"NDWidget", QT_TRANSLATE_NOOP("NDWidget", "LIVE")},
    {"NDWidget", QT_TRANSLATE_NOOP("NDWidget", "No Data")},
    {"NDWidget", QT_TRANSLATE_NOOP("NDWidget", "Waiting for frames..")},
    {"NDWidget", QT_TRANSLATE_NOOP("NDWidget", "PTZ")},
    {"NDWidget", QT_TRANSLATE_NOOP("NDWidget", "D-ZOOM")},
    {"NDWidget", QT_TRANSLATE_NOOP("NDWidget", "No Channel")},
    {"NDWidget", QT_TRANSLATE_NOOP("NDWidget", "Video Loss")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "No Record")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "Maximum channel exceeded")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "Bad File")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "No Directory")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "Channel control error(%1)")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "Unknown error(%1)")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "Password incorrect")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "No permission")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "User count exceeded")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "Try reconnecting")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "Try reconnecting P2P")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "Video In")},
    {"OCDisplayFrame", QT_TRANSLATE_NOOP("OCDisplayFrame", "Protected Mode")},
};

const QString kCodeMark = QStringLiteral("%1");

QString translated(int word)
{
    return QCoreApplication::translate(kSources[word].context, kSources[word].text);
}
} // namespace

QString text(Word word, const QString &code)
{
    // None is -1 and Count is one past the last row; both would read outside the table.
    if (word <= None || word >= Count)
        return QString();
    const QString shown = translated(word);
    // QString::arg warns when the text has no place to fill, hence the check.
    return shown.contains(kCodeMark) ? shown.arg(code) : shown;
}

Word find(const QString &shown, QString *code)
{
    // Cleared first, so a failed search or a word without a code leaves no old code behind.
    if (code)
        code->clear();
    if (shown.isEmpty())
        return None;
    // Whole words first: a carried code is never taken for a word.
    for (int w = 0; w < Count; ++w) {
        const QString word = translated(w);
        if (!word.contains(kCodeMark) && word == shown)
            return Word(w);
    }
    for (int w = 0; w < Count; ++w) {
        const QString word = translated(w);
        const int at = word.indexOf(kCodeMark);
        if (at < 0)
            continue;
        const QString before = word.left(at), after = word.mid(at + kCodeMark.size());
        // The length check keeps the start and end from matching the same characters. "Unknown
        // error(7)" splits into "Unknown error(" and ")", which leaves 7 as the code.
        if (shown.size() >= before.size() + after.size() && shown.startsWith(before) && shown.endsWith(after)) {
            if (code)
                *code = shown.mid(before.size(), shown.size() - before.size() - after.size());
            return Word(w);
        }
    }
    return None;
}

} // namespace tilewords

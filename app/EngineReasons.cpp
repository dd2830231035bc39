#include "EngineReasons.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVector>

namespace {

struct Reason {
    const char *engine; // the engine's text; %1, %2 stand for its values
    const char *shown;  // the text shown, translated (in English mostly the engine's)
};

// The engine's wording is matched as is: a change there shows up as an
// untranslated reason in the tests, not as a wrong one.
const Reason kReasons[] = {
    {"recording not readable", QT_TRANSLATE_NOOP("EngineReason", "recording not readable")},
    {"recording is empty", QT_TRANSLATE_NOOP("EngineReason", "recording is empty")},
    {"recording too small", QT_TRANSLATE_NOOP("EngineReason", "recording too small")},
    {"damaged recording header", QT_TRANSLATE_NOOP("EngineReason", "damaged recording header")},
    {"invalid start date in the recording header",
     QT_TRANSLATE_NOOP("EngineReason", "invalid start date in the recording header")},
    {"channel %1 in the recording header, beyond the %2 channels the player shows",
     QT_TRANSLATE_NOOP("EngineReason", "channel %1, beyond the %2 channels the player shows")},
    {"read-only recording or folder", QT_TRANSLATE_NOOP("EngineReason", "read-only recording or folder")},
    {"no key frame found", QT_TRANSLATE_NOOP("EngineReason", "no key frame found")},
    {"no time table", QT_TRANSLATE_NOOP("EngineReason", "no time table")},
    {"the time table cannot be read", QT_TRANSLATE_NOOP("EngineReason", "the time table cannot be read")},
    {"the time table is empty", QT_TRANSLATE_NOOP("EngineReason", "the time table is empty")},
    {"the time table is too large to be one", QT_TRANSLATE_NOOP("EngineReason", "the time table is too large to be one")},
    {"the time table counts more entries than a table may hold",
     QT_TRANSLATE_NOOP("EngineReason", "the time table counts more entries than a table may hold")},
    {"the time table holds fewer entries than it counts",
     QT_TRANSLATE_NOOP("EngineReason", "the time table holds fewer entries than it counts")},
    {"the time table is cut short", QT_TRANSLATE_NOOP("EngineReason", "the time table is cut short")},
    {"the time table has no entries", QT_TRANSLATE_NOOP("EngineReason", "the time table has no entries")},
    {"no entry of the time table lies within the recording",
     QT_TRANSLATE_NOOP("EngineReason", "no entry of the time table lies within the recording")},
    {"the time table is of channel %1, its recording of channel %2",
     QT_TRANSLATE_NOOP("EngineReason", "the time table is of channel %1, its recording of channel %2")},
    {"the time table is of %1, its recording of %2",
     QT_TRANSLATE_NOOP("EngineReason", "the time table is of %1, its recording of %2")},
    {"the index file is of %1, its recording of %2",
     QT_TRANSLATE_NOOP("EngineReason", "the index file is of %1, its recording of %2")},
    {"the time table points past the end of its recording",
     QT_TRANSLATE_NOOP("EngineReason", "the time table points past the end of its recording")},
    {"the index file points past the end of its recording",
     QT_TRANSLATE_NOOP("EngineReason", "the index file points past the end of its recording")},
    {"the time table points into its recording's header",
     QT_TRANSLATE_NOOP("EngineReason", "the time table points into its recording's header")},
    {"the index file points into its recording's header",
     QT_TRANSLATE_NOOP("EngineReason", "the index file points into its recording's header")},
    {"the times of the time table are not its recording's",
     QT_TRANSLATE_NOOP("EngineReason", "the times of the time table are not its recording's")},
    {"the times of the index file are not its recording's",
     QT_TRANSLATE_NOOP("EngineReason", "the times of the index file are not its recording's")},
    {"the time table points where its recording has no key frame",
     QT_TRANSLATE_NOOP("EngineReason", "the time table points where its recording has no key frame")},
    {"the index file points where its recording has no key frame",
     QT_TRANSLATE_NOOP("EngineReason", "the index file points where its recording has no key frame")},
};

struct Compiled {
    QRegularExpression pattern;
    const char *shown;
};

const QVector<Compiled> &compiled()
{
    static const QVector<Compiled> table = [] {
        QVector<Compiled> out;
        static const QRegularExpression marker(QStringLiteral("%[12]"));
        for (const Reason &r : kReasons) {
            const QString engine = QString::fromLatin1(r.engine);
            QString pattern;
            int from = 0;
            for (auto it = marker.globalMatch(engine); it.hasNext();) {
                const auto m = it.next();
                pattern += QRegularExpression::escape(engine.mid(from, m.capturedStart() - from));
                pattern += QStringLiteral("(.+?)");
                from = m.capturedEnd();
            }
            pattern += QRegularExpression::escape(engine.mid(from));
            out.append({QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$')), r.shown});
        }
        return out;
    }();
    return table;
}

} // namespace

QString engineReasonText(const QString &reason)
{
    for (const Compiled &c : compiled()) {
        const QRegularExpressionMatch m = c.pattern.match(reason);
        if (!m.hasMatch())
            continue;
        QString text = QCoreApplication::translate("EngineReason", c.shown);
        // In one pass: a value holding "%1" stays as it is.
        if (m.lastCapturedIndex() == 1)
            text = text.arg(m.captured(1));
        else if (m.lastCapturedIndex() >= 2)
            text = text.arg(m.captured(1), m.captured(2));
        return text;
    }
    return reason;
}

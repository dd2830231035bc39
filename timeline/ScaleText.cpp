/*
 * Turns moments and ticks into the strings drawn on the scale. Callers pass the date format and
 * language as numbers; the small helpers above the public functions pad numbers, translate units
 * and name months. Nothing is stored here: a result depends on the arguments and, for units, on
 * the translators the application has installed. dateBandTexts builds on dateBandText and cuts its
 * short form out of the finished text, so the two must agree on the bracket.
 */
#include "ScaleText.h"

#include <QCoreApplication>
#include <QLocale>

namespace timeline {

namespace {

// Pads with zeros to at least two digits: 7 gives "07", 12 stays "12".
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The units of the scale's numbers in the interface language.
QString unit(const char *pattern, int n)
{
    // The pattern is a run-time value here, so the translation tools find the unit strings only
    // through the QT_TRANSLATE_NOOP marks in tickLabelText.
    return QCoreApplication::translate("ScaleText", pattern).arg(n);
}

// Keeps the leading zero, "09H", where a tick label for the same hour reads "9H"; both use the
// same translated pattern.
QString hourUnit(const QDateTime &t)
{
    return QCoreApplication::translate("ScaleText", "%1H").arg(t.toString(QStringLiteral("hh")));
}

QString shortMonth(int month)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).monthName(month, QLocale::ShortFormat);
}

} // namespace

QString cursorTimeText(const QDateTime &t, int dateFormat, int language)
{
    // No time is no text, not the fields of an empty date.
    if (!t.isValid())
        return QString();
    const QDate d = t.date();
    const QTime c = t.time();
    if (dateFormat == 0)
        return QStringLiteral("%1-%2-%3\r\n%4:%5:%6")
            .arg(d.year())
            .arg(two(d.month()), two(d.day()), two(c.hour()), two(c.minute()), two(c.second()));
    // Here the month is not padded: 7 March 2024 begins "3-07-2024", while the other languages get
    // "Mar 07, 2024".
    if (dateFormat == 1 && language == 1)
        return QStringLiteral("%1-%2-%3\r\n%4:%5:%6")
            .arg(d.month())
            .arg(two(d.day()))
            .arg(d.year())
            .arg(two(c.hour()), two(c.minute()), two(c.second()));
    if (dateFormat == 1)
        return QStringLiteral("%1 %2, %3\r\n%4:%5:%6")
            .arg(shortMonth(d.month()), two(d.day()))
            .arg(d.year())
            .arg(two(c.hour()), two(c.minute()), two(c.second()));
    return QString();
}

QString dateBandText(const QDateTime &t, int kind, int dateFormat, int language)
{
    const QDate d = t.date();
    // A year reads the same in every format, so it is answered before the format is looked at,
    // even for an unknown one.
    if (kind == 0)
        return QString::number(d.year());
    const QString y = QString::number(d.year());
    if (dateFormat == 0) {
        switch (kind) {
        case 1: return QStringLiteral("%1-%2").arg(y, two(d.month()));
        case 2: return QStringLiteral("%1-%2-%3").arg(y, two(d.month()), two(d.day()));
        case 3:
            return QStringLiteral("%1-%2-%3, [%4]").arg(y, two(d.month()), two(d.day()), hourUnit(t));
        case 4:
            return QStringLiteral("%1-%2-%3, [%4]").arg(y, two(d.month()), two(d.day()), t.toString(QStringLiteral("hh:mm")));
        default: return QString();
        }
    }
    if (dateFormat == 1) {
        switch (kind) {
        case 1:
            if (language == 1)
                return QStringLiteral("%1-%2").arg(two(d.month()), y);
            return QStringLiteral("%1(%2)-%3").arg(two(d.month()), shortMonth(d.month()), y);
        case 2: return QStringLiteral("%1-%2-%3").arg(two(d.month()), two(d.day()), y);
        case 3:
            return QStringLiteral("%1-%2-%3, [%4]").arg(two(d.month()), two(d.day()), y, hourUnit(t));
        case 4:
            return QStringLiteral("%1-%2-%3, [%4]").arg(two(d.month()), two(d.day()), y, t.toString(QStringLiteral("hh:mm")));
        default: return QString();
        }
    }
    return QString();
}

QStringList dateBandTexts(const QDateTime &t, int kind, int dateFormat, int language)
{
    const QString whole = dateBandText(t, kind, dateFormat, language);
    if (whole.isEmpty())
        return {};
    QStringList texts{whole};
    // In "2024-03-07, [10H]" the bracket is at index 12, so the short form is "[10H]".
    const int open = whole.lastIndexOf(QLatin1Char('['));
    if ((kind == 3 || kind == 4) && open > 0)
        texts << whole.mid(open);
    return texts;
}

QString tickLabelText(const TIMETABLE_TICK &tick, bool *odd)
{
    const QDate d = tick.time.date();
    const QTime c = tick.time.time();
    // Stays -1 for a month label, which keeps such a label from counting as odd.
    int number = -1;
    QString text;
    auto numbered = [&](const char *pattern, int n) {
        number = n;
        text = unit(pattern, n);
    };
    auto month = [&] { text = QStringLiteral("%1 %2").arg(shortMonth(d.month())).arg(d.year()); };

    // From depth 1 on, the tick's level picks the field, so a zero is shown too ("0H" at
    // midnight). At depth 0 the smallest field that is not zero decides: 10:30:00 gives "30m",
    // 10:00:00 gives "10H", midnight gives the day, and midnight on the 1st gives the month and
    // year.
    if (tick.depth >= 1) {
        switch (tick.level) {
        case 5: numbered(QT_TRANSLATE_NOOP("ScaleText", "%1s"), c.second()); break;
        case 4: numbered(QT_TRANSLATE_NOOP("ScaleText", "%1m"), c.minute()); break;
        case 3: numbered(QT_TRANSLATE_NOOP("ScaleText", "%1H"), c.hour()); break;
        case 2: numbered(QT_TRANSLATE_NOOP("ScaleText", "%1D"), d.day()); break;
        default: month(); break;
        }
    } else if (c.second() != 0) {
        numbered(QT_TRANSLATE_NOOP("ScaleText", "%1s"), c.second());
    } else if (c.minute() != 0) {
        numbered(QT_TRANSLATE_NOOP("ScaleText", "%1m"), c.minute());
    } else if (c.hour() != 0) {
        numbered(QT_TRANSLATE_NOOP("ScaleText", "%1H"), c.hour());
    } else if (d.day() == 1) {
        month();
    } else {
        numbered(QT_TRANSLATE_NOOP("ScaleText", "%1D"), d.day());
    }
    if (odd)
        *odd = number >= 0 && number % 2 == 1;
    return text;
}

} // namespace timeline

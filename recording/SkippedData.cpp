#include "SkippedData.h"

#include "DateHelpers.h"

#include <QList>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("hh:mm:ss.zzz");
const QString kFormat = kDateFormat + QLatin1Char(' ') + kTimeFormat;

QByteArray timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(kFormat).toUtf8() : QByteArray("-");
}

bool parseTime(const QByteArray &text, QDateTime *out)
{
    if (text == "-") {
        *out = QDateTime();
        return true;
    }
    // Date and time apart, as a recorded time: read as a local time it would
    // not exist in the hour the clocks skip.
    const QString s = QString::fromUtf8(text);
    const int space = s.indexOf(QLatin1Char(' '));
    if (space < 0)
        return false;
    *out = recordedTime(QDate::fromString(s.left(space), kDateFormat), QTime::fromString(s.mid(space + 1), kTimeFormat));
    return out->isValid();
}

} // namespace

QByteArray SkippedData::toText() const
{
    return timeText(from) + '\n' + timeText(to) + '\n' + (soundOnly ? QByteArray("sound\n") : QByteArray())
           + path.toUtf8();
}

bool SkippedData::parse(const char *text, SkippedData *out)
{
    if (text == nullptr)
        return false;
    const QByteArray all(text);
    const int first = all.indexOf('\n');
    const int second = first < 0 ? -1 : all.indexOf('\n', first + 1);
    if (second < 0)
        return false;
    SkippedData read;
    if (!parseTime(all.left(first), &read.from) || !parseTime(all.mid(first + 1, second - first - 1), &read.to))
        return false;
    QByteArray rest = all.mid(second + 1);
    // (A path is absolute: it never begins with the kind's line.)
    if (rest.startsWith("sound\n")) {
        read.soundOnly = true;
        rest = rest.mid(6);
    }
    read.path = QString::fromUtf8(rest);
    *out = read;
    return true;
}

QString SkippedData::clockText(const QDateTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss.")) + QString::number(time.time().msec() / 100);
}

QString SkippedData::describe() const
{
    const QString start = from.isValid() ? clockText(from) : QStringLiteral("the start of the file");
    const QString end = to.isValid() ? clockText(to) : QStringLiteral("the end of the file");
    return (soundOnly ? QStringLiteral("damaged sound skipped from %1 to %2")
                      : QStringLiteral("damaged data skipped from %1 to %2"))
        .arg(start, end);
}

bool SkippedData::overlaps(const SkippedData &other) const
{
    // An unknown start lies before every time, an unknown end after.
    const auto before = [](const QDateTime &a, const QDateTime &b) {
        // a <= b with a an end (invalid: +inf) and b a start (invalid: -inf).
        if (!a.isValid() || !b.isValid())
            return false;
        return a < b;
    };
    return !before(to, other.from) && !before(other.to, from);
}

void SkippedData::merge(const SkippedData &other)
{
    if (from.isValid() && (!other.from.isValid() || other.from < from))
        from = other.from;
    if (to.isValid() && (!other.to.isValid() || other.to > to))
        to = other.to;
    soundOnly = soundOnly && other.soundOnly;
}

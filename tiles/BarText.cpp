#include "BarText.h"

#include <QFontMetrics>

#include <climits>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>

int barFontPoints(int sizeClass)
{
    switch (sizeClass) {
    case 1: return 13;
    case 2: return 18;
    case 3: return 22;
    case 4: return 36;
    case 5: return 48;
    default: return 11;
    }
}

int barTextWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.boundingRect(text).width();
}

int barTextWidth(const QFont &font, const QString &text)
{
    return barTextWidth(QFontMetrics(font), text);
}

int barHeightFor(const QFont &font, int margin)
{
    return QFontMetrics(font).boundingRect(QStringLiteral("heightSize")).height() + margin;
}

int barTextRoom(const QFontMetrics &metrics, const QString &text)
{
    if (text.isEmpty())
        return 0;
    return qMax(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
}

QString fitDateTimeText(const QFontMetrics &metrics, const QString &text, int room)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression timeOfDay(QStringLiteral("^\\d{1,2}:\\d{2}(:\\d{2})?$"));
    static const QRegularExpression frameRate(QStringLiteral("^\\(\\d+/\\d+f\\)$"));
    const QString whole = text.trimmed();
    const QStringList parts = whole.split(blanks, Qt::SkipEmptyParts);
    QStringList withoutRate;
    QString time;
    for (const QString &part : parts) {
        if (!frameRate.match(part).hasMatch())
            withoutRate.append(part);
        if (time.isEmpty() && timeOfDay.match(part).hasMatch())
            time = part;
    }
    QStringList candidates{whole};
    if (!time.isEmpty()) {
        candidates.append(withoutRate.join(QLatin1Char(' ')));
        candidates.append(time);
    }
    for (const QString &candidate : qAsConst(candidates))
        if (barTextRoom(metrics, candidate) <= room)
            return candidate;
    return QString();
}

QString elideTitleText(const QFontMetrics &metrics, const QString &text, int room)
{
    if (barTextRoom(metrics, text) <= room)
        return text;
    const QString ellipsis(QChar(0x2026));
    static const QRegularExpression trailingNumber(QStringLiteral("\\d+$"));
    const QRegularExpressionMatch number = trailingNumber.match(text);
    if (number.hasMatch()) {
        const QString head = text.left(number.capturedStart());
        for (int n = head.size(); n >= 0; --n) {
            if (n > 0 && head.at(n - 1).isHighSurrogate())
                continue;
            const QString candidate = head.left(n).trimmed() + ellipsis + number.captured(0);
            if (barTextRoom(metrics, candidate) <= room)
                return candidate;
        }
    }
    for (int n = text.size() - 1; n >= 0; --n) {
        if (n > 0 && text.at(n - 1).isHighSurrogate())
            continue;
        const QString candidate = text.left(n).trimmed() + ellipsis;
        if (barTextRoom(metrics, candidate) <= room)
            return candidate;
    }
    return QString();
}

namespace {

// Widths of a notice's lines: every line `room`, the last `lastRoom` (it
// shares the bar with the picture's time); lines counted from the bottom
// past `clear` lie beside the title, in `topRoom`.
struct LineRooms {
    int room;
    int lastRoom;
    int topRoom = INT_MAX;
    int clear = 4;
    int of(int line, int count) const
    {
        const int width = line == count - 1 ? lastRoom : room;
        return count - 1 - line >= clear ? qMin(width, topRoom) : width;
    }
};

bool linesFit(const QFont &font, const QStringList &lines, const LineRooms &rooms)
{
    const QFontMetrics metrics(font);
    for (int i = 0; i < lines.size(); ++i)
        if (barTextRoom(metrics, lines[i]) > rooms.of(i, lines.size()))
            return false;
    return !lines.isEmpty();
}

// The text laid out in `count` lines at most, broken where the script allows
// (between words, between CJK characters); empty when it takes more or a
// word does not fit. The upper lines at `room`, the last of `count` lines
// narrower; where the text then ends on an upper line, every line at the
// last line's room.
QStringList wrapped(const QFont &font, const QString &text, const LineRooms &rooms, int count)
{
    if (count == 1)
        return linesFit(font, {text}, rooms) ? QStringList{text} : QStringList();
    const auto layOut = [&](const LineRooms &widths) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (lines.size() == count) {
                lines.clear();
                break;
            }
            line.setLineWidth(widths.of(lines.size(), count));
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return linesFit(font, lines, rooms) ? lines : QStringList();
    };
    const QStringList lines = layOut(rooms);
    if (!lines.isEmpty() || rooms.lastRoom == rooms.room)
        return lines;
    return layOut(LineRooms{rooms.lastRoom, rooms.lastRoom, rooms.topRoom, rooms.clear});
}

// What of a file's name tells the file: its channel ("ch01", up to the end
// of its first run of digits) and its time (from its last run of digits to
// the end, "100000.ssf"). What lies between (the date) may be shortened;
// a name without both is shortened in its middle.
struct NameParts {
    QString head;
    QString middle;
    QString tail;
};

NameParts nameParts(const QString &name)
{
    static const QRegularExpression firstDigits(QStringLiteral("^\\D*\\d+"));
    static const QRegularExpression lastDigits(QStringLiteral("\\d+\\D*$"));
    const QRegularExpressionMatch head = firstDigits.match(name);
    const QRegularExpressionMatch tail = lastDigits.match(name);
    if (head.hasMatch() && tail.hasMatch() && tail.capturedStart() > head.capturedEnd())
        return {name.left(head.capturedEnd()), name.mid(head.capturedEnd(), tail.capturedStart() - head.capturedEnd()),
                name.mid(tail.capturedStart())};
    return {QString(), name, QString()};
}

// The text with the name shortened so that it fits `count` lines: the
// channel and time parts whole, the most of the middle that fits; empty
// when not even that fits. A name without those parts (a recorder's
// "10000002.ssf", whose digits are its time and channel) is shortened only
// where `anyName` allows, in its middle.
QStringList withShortName(const QFont &font, const QString &text, const QString &name, const LineRooms &rooms,
                          int count, bool anyName = false)
{
    const int at = name.isEmpty() ? -1 : text.indexOf(name);
    if (at < 0)
        return {};
    const NameParts parts = nameParts(name);
    if (parts.head.isEmpty() && !anyName)
        return {};
    const QString ellipsis(QChar(0x2026));
    const auto fitted = [&](int kept) -> QStringList {
        const int head = (kept + 1) / 2;
        const QString shortName =
            parts.head + parts.middle.left(head) + ellipsis + parts.middle.right(kept - head) + parts.tail;
        return wrapped(font, text.left(at) + shortName + text.mid(at + name.size()), rooms, count);
    };
    // The most of the middle that fits: fewer characters never take more room.
    if (parts.middle.isEmpty() || fitted(0).isEmpty())
        return {};
    int low = 0, high = parts.middle.size() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fitted(middle).isEmpty())
            high = middle - 1;
        else
            low = middle;
    }
    return fitted(low);
}

} // namespace

int noticeLineStep(const QFont &font)
{
    // A bar's band at that font, above the border's rows.
    return barHeightFor(font, 4);
}

NoticeFit fitNoticeText(const QFont &font, const QString &text, const QString &name, int room, int lastRoom,
                        int above, int titleRoom)
{
    // The lines a font has room for below the title; those above them
    // stand beside it.
    const auto roomsAt = [&](const QFont &f, LineRooms r) {
        r.clear = above < 0 ? 4 : 1 + above / qMax(1, noticeLineStep(f));
        r.topRoom = above < 0 ? INT_MAX : titleRoom;
        return r;
    };
    NoticeFit fit;
    fit.font = font;
    if (text.isEmpty())
        return fit;
    const LineRooms rooms{room, lastRoom < 0 ? room : qMin(room, lastRoom)};
    const int largest = font.pointSize() > 0 ? font.pointSize() : kNoticeSmallestPoints;
    // Whole on one line, else whole on two; else with the name's date
    // shortened, on one line or two; else at a smaller font. Up to four
    // lines only where no font takes it on two.
    for (int most : {2, 4}) {
        for (int points = largest; points >= kNoticeSmallestPoints; --points) {
            QFont f = font;
            f.setPointSize(points);
            fit.font = f;
            const LineRooms at = roomsAt(f, rooms);
            fit.whole = true;
            for (int count = 1; count <= most; ++count) {
                fit.lines = wrapped(f, text, at, count);
                if (!fit.lines.isEmpty())
                    return fit;
            }
            for (int count = 1; count <= most; ++count) {
                fit.lines = withShortName(f, text, name, at, count);
                if (!fit.lines.isEmpty())
                    return fit;
            }
            fit.whole = false;
        }
    }
    // Not even the channel and the time fit beside what happened: the last
    // line gets the whole width; then the name gives way in its middle;
    // then the text is cut at the right.
    if (rooms.lastRoom < rooms.room) {
        fit = fitNoticeText(font, text, name, room, room, above, titleRoom);
        fit.whole = false;
        return fit;
    }
    for (int count = 1; count <= 4; ++count) {
        fit.lines = withShortName(fit.font, text, name, roomsAt(fit.font, rooms), count, true);
        if (!fit.lines.isEmpty())
            return fit;
    }
    fit.lines = QStringList{QFontMetrics(fit.font).elidedText(text, Qt::ElideRight, qMax(0, room))};
    return fit;
}

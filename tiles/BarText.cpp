#include "BarText.h"

#include <QFontMetrics>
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

// The text laid out in `most` lines of `room` pixels at most, broken where
// the script allows (between words, between CJK characters); empty when it
// takes more or a word does not fit.
QStringList wrapped(const QFont &font, const QString &text, int room, int most)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        if (lines.size() == most) {
            lines.clear();
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    const QFontMetrics metrics(font);
    for (const QString &line : qAsConst(lines))
        if (barTextRoom(metrics, line) > room)
            return {};
    return lines;
}

// The text with the name shortened in its middle so that one line of it
// fits `room` in `lineCount` lines; empty when the shortened
// name would keep fewer than `keep` characters of its own.
QStringList withShortName(const QFont &font, const QString &text, const QString &name, int room, int lineCount,
                          int keep)
{
    const int at = name.isEmpty() ? -1 : text.indexOf(name);
    if (at < 0)
        return {};
    const QFontMetrics metrics(font);
    const QString ellipsis(QChar(0x2026));
    const auto fitted = [&](int kept) -> QStringList {
        const int head = (kept + 1) / 2;
        const QString shortName = name.left(head) + ellipsis + name.right(kept - head);
        const QString candidate = text.left(at) + shortName + text.mid(at + name.size());
        if (lineCount > 1)
            return wrapped(font, candidate, room, lineCount);
        if (barTextRoom(metrics, candidate) <= room)
            return {candidate};
        return {};
    };
    // The most of the name that fits: fewer characters never take more room.
    if (keep > name.size() - 1 || fitted(keep).isEmpty())
        return {};
    int low = keep, high = name.size() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fitted(middle).isEmpty())
            high = middle - 1;
        else
            low = middle;
    }
    return fitted(low);
    return {};
}

} // namespace

NoticeFit fitNoticeText(const QFont &font, const QString &text, const QString &name, int room)
{
    NoticeFit fit;
    fit.font = font;
    if (text.isEmpty())
        return fit;
    // A name shortened to fewer characters tells nothing: a smaller font
    // that keeps more of it is taken first.
    const int readableName = 8;
    const int largest = font.pointSize() > 0 ? font.pointSize() : kNoticeSmallestPoints;
    // Two lines at most while a font down to the smallest takes it; up to four
    // only on the smallest tiles.
    for (int most : {2, 4}) {
        for (int points = largest; points >= kNoticeSmallestPoints; --points) {
            QFont f = font;
            f.setPointSize(points);
            const QFontMetrics metrics(f);
            fit.font = f;
            if (barTextRoom(metrics, text) <= room) {
                fit.lines = QStringList{text};
                return fit;
            }
            fit.lines = withShortName(f, text, name, room, 1, readableName);
            if (!fit.lines.isEmpty())
                return fit;
            for (int lineCount = 2; lineCount <= most; ++lineCount) {
                fit.lines = wrapped(f, text, room, lineCount);
                if (!fit.lines.isEmpty())
                    return fit;
                fit.lines = withShortName(f, text, name, room, lineCount, readableName);
                if (!fit.lines.isEmpty())
                    return fit;
            }
        }
    }
    // The smallest font: the name down to its ellipsis, then the cut.
    for (int lineCount : {1, 2, 3, 4}) {
        fit.lines = withShortName(fit.font, text, name, room, lineCount, 0);
        if (!fit.lines.isEmpty())
            return fit;
    }
    fit.lines = QStringList{QFontMetrics(fit.font).elidedText(text, Qt::ElideRight, qMax(0, room))};
    return fit;
}

#include "BarText.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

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

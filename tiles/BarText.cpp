#include "BarText.h"

#include <QFontMetrics>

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

int barTextWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).boundingRect(text).width();
}

int barHeightFor(const QFont &font, int margin)
{
    return QFontMetrics(font).boundingRect(QStringLiteral("heightSize")).height() + margin;
}

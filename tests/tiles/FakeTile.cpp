/*
 * Turns signals, slot calls and mouse presses on the tile into something a test can check
 * afterwards: texts in calls, or a count. The constructor wires the signals to append their own
 * names, while slots that carry a flag go through record(), which gives texts such as
 * slotZoomClicked(true). Painting fills a scene first, then has each bar that is set draw its
 * background before its texts, so a null bar is simply left out.
 */
#include "FakeTile.h"

#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

FakeTile::FakeTile(QWidget *parent)
    : QWidget(parent)
{
    const std::pair<void (FakeTile::*)(), const char *> signalNames[] = {
        {&FakeTile::signalBack10Sec, "signalBack10Sec"}, {&FakeTile::signalRW, "signalRW"},
        {&FakeTile::signalBFrame, "signalBFrame"},       {&FakeTile::signalFFrame, "signalFFrame"},
        {&FakeTile::signalFF, "signalFF"},               {&FakeTile::signalFwd10Sec, "signalFwd10Sec"},
        {&FakeTile::signalVideoRec, "signalVideoRec"},
    };
    for (const auto &signal : signalNames) {
        const QString name = QLatin1String(signal.second);
        connect(this, signal.first, this, [this, name] { calls << name; });
    }
}

OCScreenMenu *FakeTile::addTopBar()
{
    // The layout is installed on the tile itself and a widget holds only one, so call this once
    // per tile. The stretch takes the spare height below the bar.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    topBar = new OCScreenMenu(this);
    layout->addWidget(topBar, 0, Qt::AlignTop | Qt::AlignRight);
    layout->addStretch(1);
    return topBar;
}

void FakeTile::record(const char *slot, bool on)
{
    calls << QStringLiteral("%1(%2)").arg(QLatin1String(slot), on ? QStringLiteral("true")
                                                                 : QStringLiteral("false"));
}

void FakeTile::paintEvent(QPaintEvent *)
{
    // A muted scene, so that bar texts and icons stand out as they would on video.
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(70, 90, 110));
    sky.setColorAt(1, QColor(40, 50, 45));
    painter.fillRect(rect(), sky);
    painter.fillRect(QRect(width() / 5, height() / 2, width() / 4, height() / 3), QColor(90, 80, 70));
    painter.fillRect(QRect(width() * 3 / 5, height() * 2 / 5, width() / 5, height() / 2), QColor(60, 70, 90));
    if (topBar) {
        topBar->paintBackground(&painter);
        topBar->paintTexts(&painter);
    }
    if (bottomBar) {
        bottomBar->paintBackground(&painter);
        bottomBar->paintTexts(&painter);
    }
}

void FakeTile::mousePressEvent(QMouseEvent *)
{
    ++pressesReceived;
}

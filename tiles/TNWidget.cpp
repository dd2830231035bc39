/*
 * Narrows the painter tile by overriding its steps: some are cut down to a flag or a signal,
 * others add a guard and then hand on to NDWidget. Button and PTZ slots end in signals, the
 * playback ones only on a playback tile. The PTZ mode, the pinned button row and the no-picture
 * count live in m_logic. Either bar and the PTZ pad may be absent, so each use tests for them
 * first.
 */
#include "TNWidget.h"

#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"

// The body runs after NDWidget's constructor, so the disconnects drop what was connected up to
// then; a connection made later to the same signals still works. The area editor has no Qt parent,
// so the unique_ptr alone owns it.
TNWidget::TNWidget(QWidget *mainWindow, QWidget *frame, IDPWidget::DISPLAY_TYPE type, int layoutMode,
                   int channelCount)
    : NDWidget(mainWindow, frame, type, layoutMode, channelCount)
    , m_ownAreaEditor(new DragRectWidget(nullptr))
{
    // This tile reports no analysis, events or grid changes, and its playback
    // and PTZ signals have no receiver.
    disconnect(this, &NDWidget::signalChannelFuncClicked, nullptr, nullptr);
    disconnect(this, &NDWidget::signalIDPEvent, nullptr, nullptr);
    disconnect(this, &NDWidget::signalChangeChannelGrid, nullptr, nullptr);
    disconnect(this, &NDWidget::signalRW, nullptr, nullptr);
    disconnect(this, &NDWidget::signalBFrame, nullptr, nullptr);
    disconnect(this, &NDWidget::signalPlay, nullptr, nullptr);
    disconnect(this, &NDWidget::signalPause, nullptr, nullptr);
    disconnect(this, &NDWidget::signalFFrame, nullptr, nullptr);
    disconnect(this, &NDWidget::signalFF, nullptr, nullptr);
    disconnect(this, &NDWidget::signalPtzControl, nullptr, nullptr);
}

TNWidget::~TNWidget() = default;

void TNWidget::slotPtzSignal(int direction, int, bool press)
{
    // Only the eight moves are translated; zoom gives the unknown code too.
    const int move = direction >= 1 && direction <= 8 ? direction : 0;
    // Speed is ignored and the channel at index 0 is the one addressed. Direction 3 stays 3, while
    // 9 becomes 0.
    emit signalPtzControl(getChannel(0), PTZCMD::fromDirection(move, press));
}

void TNWidget::slotPTZClicked(bool checked)
{
    // The pad is never made or deleted here: an existing one is shown or hidden.
    m_logic.ptzMode = checked;
    if (topBar())
        topBar()->setPtzChecked(checked);
    if (ptzPanel()) {
        if (checked)
            setOverlayIcon(0);
        else
            ptzPanel()->hide();
    }
    setBottomItemVisible(OCScreenBottomMenu::Ptz, checked);
    // Called through NDWidget so that the text is looked up in that class's translation context.
    setBottomText(OCScreenBottomMenu::Ptz, NDWidget::tr("PTZ"));
}

void TNWidget::slotRW()
{
    if (isPlayback())
        emit signalRW();
}

void TNWidget::slotBFrame()
{
    if (isPlayback())
        emit signalBFrame();
}

void TNWidget::slotPlayback(bool checked)
{
    // A live tile leaves here with its button state untouched. On a playback tile a directly
    // connected receiver runs before the button changes.
    if (!isPlayback())
        return;
    if (checked)
        emit signalPlay();
    else
        emit signalPause();
    setPlayButtonState(checked);
}

void TNWidget::slotFFrame()
{
    if (isPlayback())
        emit signalFFrame();
}

void TNWidget::slotFF()
{
    if (isPlayback())
        emit signalFF();
}

void TNWidget::setBottomText(int item, QString text)
{
    // Without a bottom bar the text is dropped, not kept for later.
    if (bottomBar())
        bottomBar()->setText(item, text);
}

void TNWidget::setBarColor(QColor color)
{
    if (!topBar())
        return;
    // Only fully transparent black is replaced on playback: (0, 0, 0, 0) becomes the red, (0, 0,
    // 0, 80) passes unchanged.
    if (color == QColor(0, 0, 0, 0) && isPlayback())
        color = QColor(130, 50, 50, 140);
    topBar()->setBackgroundColor(color);
    update();
}

void TNWidget::setBottomBarColor(QColor color)
{
    if (!bottomBar())
        return;
    if (color == QColor(0, 0, 0, 0) && isPlayback())
        color = QColor(130, 50, 50, 140);
    bottomBar()->setBackgroundColor(color);
    update();
}

void TNWidget::requestShow()
{
    // A repeated request on a displayed tile does nothing; requestHide mirrors this.
    if (!isDisplayed())
        NDWidget::requestShow();
}

void TNWidget::requestHide()
{
    if (isDisplayed())
        NDWidget::requestHide();
}

void TNWidget::toggleTopButtonRow()
{
    // Unpinning hides the row at once, but pinning only sets the flag and does not show the row
    // here.
    if (m_logic.buttonRowPinned) {
        if (topBar())
            topBar()->setButtonRowVisible(false);
        m_logic.buttonRowPinned = false;
    } else {
        m_logic.buttonRowPinned = true;
    }
}

void TNWidget::showEventPopup(EVENT_POPUP_INFO info)
{
    // No popup mode and no banner on this tile.
    info.keepPopup = false;
    // The record came by value, so the caller's copy keeps its banner.
    info.banner.clear();
    NDWidget::showEventPopup(info);
}

void TNWidget::paintBars(QPainter &painter)
{
    // The top bar has no band here.
    if (topBar())
        topBar()->paintTexts(&painter);
    if (bottomBar()) {
        bottomBar()->paintBackground(&painter);
        bottomBar()->paintTexts(&painter, topBar() ? topBar()->textBottom() : 0);
    }
}

void TNWidget::enterEvent(QEvent *event)
{
    emit signalEnterEvent(this, event);
    // Goes straight to QWidget, so any enter handling in NDWidget is bypassed.
    QWidget::enterEvent(event);
}

bool TNWidget::noPictureStep()
{
    // Only counts, to 500 and again from 0: no text and no repaint.
    if (!isNoVideo() && ++m_logic.ticksWithoutPicture > 500)
        m_logic.ticksWithoutPicture = 0;
    return false;
}

int TNWidget::pushVideo(PUSHVIDEO *video)
{
    if (!video)
        return -1;
    // The overlay margins are not passed on, and the result is that of pushImage.
    return pushImage(video->pixels, video->width, video->height, 0, video->site, video->channel, video->date,
                     video->time, video->sourceWidth, video->sourceHeight);
}

void TNWidget::createPtzPanel(QBoxLayout *)
{
    if (!ptzPanel())
        NDWidget::createPtzPanel(nullptr);
}

// Selection, mouse and keyboard of the page: the tiles report their own
// presses, double clicks and resizes through signals; presses the tiles pass
// on and presses on the background reach the page's handlers, which turn them
// into the selection, an area selection, the start of a tile drag, a border
// resize or a long-press mark. GUI thread only.

#include "OCDisplayFrame.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"

#include "Configuration.h"
#include "UiHelpers.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QShortcut>

namespace {

// slotWidgetMousePress starts this wait. A move with the left button down or a release stops it,
// so only a press held still for a second sets the mark.
constexpr int kLongPressMs = 1000;
// The corner where six presses switch the frame-rate flag on.
constexpr int kCornerWidth = 80;
constexpr int kCornerHeight = 100;
// Compared with > after the count is raised, so the sixth press is the first to pass. A right
// press in the corner sets the count back to 0.
constexpr int kCornerPresses = 5;

} // namespace

// Must run once per page: a second call would connect each signal twice and so run its slot twice.
void OCDisplayFrame::setupInput()
{
    // The slots of these first two timers stop them on entry, so one start gives one call even
    // from a repeating timer.
    connect(&longKeyTimer, &QTimer::timeout, this, &OCDisplayFrame::slotLongKeyWidget);
    connect(&popupTimer, &QTimer::timeout, this, &OCDisplayFrame::slotPopupWidget);
    connect(&endOfResizeTimer, &QTimer::timeout, this, &OCDisplayFrame::slotEndOfResize);
    connect(this, &OCDisplayFrame::signalCheckCleanGrid, this, &OCDisplayFrame::slotCheckCleanGrid);
    connect(this, &OCDisplayFrame::signalPrintTopText, this, &OCDisplayFrame::slotPrintTopText);
    connect(this, &OCDisplayFrame::signalPrintBottomText, this, &OCDisplayFrame::slotPrintBottomText);
    // The drop's requests run after the drop event has returned.
    using F = OCDisplayFrame;
    // A queued call copies its arguments, so their types must be known to Qt's meta-object system.
    // qOverload picks one of several slots of the same name.
    connect(this, &F::signalCreateSiteItem, this, qOverload<qulonglong, QPoint>(&F::slotCreateSiteItem),
            Qt::QueuedConnection);
    connect(this, &F::signalCreateSiteItemPB, this, &F::slotCreateSiteItemPB, Qt::QueuedConnection);
    connect(this, &F::signalCreateChannelItem, this, qOverload<qulonglong, int, QPoint>(&F::slotCreateChannelItem),
            Qt::QueuedConnection);
    connect(this, &F::signalCreateChannelItemPB, this, &F::slotCreateChannelItemPB, Qt::QueuedConnection);
    connect(this, &F::signalCreateFavoriteChannelItem, this, &F::slotCreateFavoriteChannelItem,
            Qt::QueuedConnection);
    connect(this, &F::signalCreateFileItem, this,
            qOverload<qulonglong, QPoint, QString, QDateTime, int>(&F::slotCreateFileItem), Qt::QueuedConnection);
    // The window context lets the key work wherever the focus is in the window. mousePressEvent
    // switches it off while the left button is held.
    deleteShortcut = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    deleteShortcut->setContext(Qt::WindowShortcut);
    connect(deleteShortcut, &QShortcut::activated, this, &OCDisplayFrame::slotShortkeyDelete);
    auto *menuShortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+I")), this);
    menuShortcut->setContext(Qt::WindowShortcut);
    connect(menuShortcut, &QShortcut::activated, this, &OCDisplayFrame::slotToggleSelectedViewMenuVisible);
    selectionOverlay = new QWidget(this);
    selectionOverlay->setStyleSheet(selectionOverlayStyle(g_configuration.editionString(), g_configuration.skin));
    // Closing would delete the overlay while selectionOverlay still points to it, so the mouse
    // handlers only show and hide it.
    selectionOverlay->setAttribute(Qt::WA_DeleteOnClose);
    // Lets moves and the release reach the page even though the overlay lies on top.
    selectionOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectionOverlay->hide();
    showFps = g_configuration.showTextFps;
    lastWheelTime = now();
}

void OCDisplayFrame::forgetInputTile(IDPWidget *tile)
{
    // The loop runs over the addresses of the members, so it clears the members themselves and not
    // copies. After this a later mouse event can't reach the tile through them.
    for (IDPWidget **p : {&pressedWidget, &resizeWidget, &longPressWidget, &popupWidget})
        if (*p == tile)
            *p = nullptr;
}

int OCDisplayFrame::ask(const QString &title, const QString &text, int kind)
{
    // A handler set in messageBox answers in place of the dialog, and must return the same button
    // codes, such as QMessageBox::Yes.
    return messageBox ? messageBox(title, text, kind) : showMessageBox(title, text, kind);
}

// ---- Selection ----

void OCDisplayFrame::selectWidget(IDPWidget *widget)
{
    QMutexLocker lock(&widgetMutex);
    // A tile already selected changes nothing: no focus signal and no new sound. Callers that want
    // both again clear the selection first.
    if (!widget || selectedWidgets.contains(widget))
        return;
    selectedWidgets << widget;
    emit signalChangeFocus(this, asWidget(widget));
    widget->setSelected(true);
    // Set before publishSound, which gets no argument.
    currentTile = widget;
    // The sound follows the selection.
    if (ISite *site = widget->getSite(0))
        site->setAudioChannel(widget->getChannel(0));
    publishSound();
}

// Clears the marks and the list and puts popped-up tiles back. currentTile stays, and
// mouseReleaseEvent falls back on it when nothing is selected.
void OCDisplayFrame::deselectAllWidgets()
{
    for (IDPWidget *tile : qAsConst(selectedWidgets))
        tile->setSelected(false);
    selectedWidgets.clear();
    restorePopupWidgets();
}

void OCDisplayFrame::restorePopupWidgets()
{
    QMutexLocker lock(&widgetMutex);
    // Goes through all tiles and not just popupWidget, so a popped-up tile that is no longer
    // remembered there goes back too.
    for (IDPWidget *tile : qAsConst(widgetList))
        if (tile->isPoppedUp())
            tile->animatePopup(false, QRect());
    popupWidget = nullptr;
}

// ---- Streams and decoder sizes by tile size ----

void OCDisplayFrame::streamBySize(IDPWidget *tile)
{
    if (!tile || !tile->isAutoStreamSelect())
        return;
    // Stream 1 serves a tile above the minimum size, stream 2 a smaller one.
    const int wanted = tile->isLargerThanMinimum(true) ? 1 : 2;
    for (int i = 0; i < tile->getChannelCount(); ++i) {
        ISite *site = tile->getSite(i);
        // Only a channel on the other stream is switched, so a resize that stays on one side of
        // the limit sends no request.
        if (site && site->getChannelStream(tile->getChannel(i)) != wanted)
            site->setChannelStream(wanted, tile->getChannel(i), 0, 0);
    }
}

// Each channel of the tile is told the full tile size: four channels in a tile of 640 x 360 all
// get 640 x 360. slotDPWidgetResized passes flag 0 for a maximised tile and 1 otherwise.
void OCDisplayFrame::setDecoderSizes(IDPWidget *tile, int flag)
{
    const QRect r = tile->getTileGeometry();
    for (int i = 0; i < tile->getChannelCount(); ++i)
        if (ISite *site = tile->getSite(i))
            site->setChannelDisplaySize(flag, tile->getChannel(i), r.width(), r.height());
}

// With suspend set, silences all tiles but the spare one and closes the playback channels of its
// site that it doesn't show. Without it, wakes the displayed tiles and reopens those channels at
// the spare tile's play time. A null spare leaves nothing to close or reopen.
void OCDisplayFrame::suspendOtherWidgets(bool suspend, IDPWidget *spare)
{
    QMutexLocker lock(&widgetMutex);
    // If a tile is still maximised when the others should wake, only that tile is woken and the
    // rest stay suspended.
    if (!suspend) {
        for (IDPWidget *tile : qAsConst(widgetList)) {
            if (!tile->isMaximized())
                continue;
            tile->setSuspended(false);
            for (int i = 0; i < tile->getChannelCount(); ++i)
                if (ISite *site = tile->getSite(i))
                    site->setChannelHidden(tile->getChannel(i), false);
            return;
        }
    }
    ISite *keep = spare ? spare->getSite(0) : nullptr;
    // Recorded files keep every channel open; their hidden tiles only stop painting.
    const auto recordedFile = [](ISite *site) {
        const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
        return site && (site->siteType == SITE_TYPE_FILE || (info && info->siteKind == SITE_KIND_FILE));
    };
    const bool keepRecorded = recordedFile(keep);
    quint64 closeMask = 0, reopenMask = 0;
    int reopenDate = 0, reopenTime = 0;
    for (IDPWidget *tile : qAsConst(widgetList)) {
        // When waking, tiles that are not displayed stay as they are.
        if (tile == spare || (!suspend && !tile->isDisplayed()))
            continue;
        tile->setSuspended(suspend);
        if (!suspend) {
            // Recorded pictures stay true while hidden (a paused page has no
            // others to show); only live ones and reopened channels go blank.
            const bool reopened = keep && !keepRecorded && tile->getSite(0) == keep;
            if (!tile->isPlayback() || reopened)
                tile->setNoVideo(true);
            else if (QWidget *shown = asWidget(tile))
                shown->update();
        }
        for (int i = 0; i < tile->getChannelCount(); ++i) {
            ISite *site = tile->getSite(i);
            const int channel = tile->getChannel(i);
            // The channel becomes a bit of a 64-bit mask below, so only 0 to 63 can pass.
            if (!site || channel < 0 || channel > 63)
                continue;
            bool sparedChannel = false;
            for (int k = 0; spare && k < spare->getChannelCount(); ++k)
                sparedChannel |= spare->getSite(k) == site && spare->getChannel(k) == channel;
            // A channel the spare tile shows must stay open even if another tile shows it too.
            // With channel 2 spared, a playback tile of the same site with channels 2 and 3 adds
            // only bit 3, so closeMask is 8.
            if (suspend && site == keep && sparedChannel)
                continue;
            site->setChannelHidden(channel, suspend);
            // Live tiles and other sites need just the hidden flag. Past this line the site is the
            // spare tile's, so spare is not null.
            if (!tile->isPlayback() || site != keep)
                continue;
            if (suspend) {
                closeMask |= quint64(1) << channel;
                continue;
            }
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            // The first source that answers wins: the channel's own time, then the site's, then
            // the last seek. Each pass asks for the spare tile's first channel, so one date and
            // time can serve all bits of the mask.
            const bool known = site->getChannelPlayTime(spare->getChannel(0), &y, &mo, &d, &h, &mi, &s)
                               || site->getPlayTime(&y, &mo, &d, &h, &mi, &s)
                               || site->getSeekTime(&y, &mo, &d, &h, &mi, &s);
            if (!known)
                continue;
            reopenMask |= quint64(1) << channel;
            // Packed as yyyymmdd and hhmmss: 14:05:09 becomes 140509.
            reopenDate = y * 10000 + mo * 100 + d;
            reopenTime = h * 10000 + mi * 100 + s;
        }
    }
    // The bits were collected so that one call closes or reopens all channels together. A suspend
    // fills only closeMask, a wake only reopenMask.
    if (keep && !keepRecorded) {
        if (closeMask)
            keep->closeChannels(closeMask);
        if (reopenMask)
            keep->openChannelsAt(reopenMask, 0, reopenDate, reopenTime);
    }
}

// ---- The tiles' signals ----

void OCDisplayFrame::slotWidgetMousePress(IDPWidget *widget, bool multi, bool right)
{
    // The pointer is only compared with the list until it is found there, so a signal from a tile
    // already taken off the page is dropped without touching the tile. The other tile slots do the
    // same.
    if (!widget || !widgetList.contains(widget))
        return;
    if (multi) {
        // Ctrl adds to the selection; the current tile stays.
        QMutexLocker lock(&widgetMutex);
        if (selectedWidgets.isEmpty())
            emit signalChangeFocus(this, asWidget(widget));
        // Done here and not through selectWidget, which would move currentTile and the sound to
        // this tile.
        widget->setSelected(true);
        if (!selectedWidgets.contains(widget))
            selectedWidgets << widget;
        return;
    }
    // A plain press anywhere ends the popup, even one on the popped-up tile itself.
    if (popupWidget && popupWidget->isPoppedUp()) {
        popupWidget->animatePopup(false, popupWidget->getTileGeometry());
        popupWidget = nullptr;
    }
    // A right press on a selected tile keeps the selection for the context menu.
    if (right && selectedWidgets.contains(widget)) {
        hoverWidget = widget;
        return;
    }
    longKeyTimer.start(kLongPressMs);
    // The order matters: selectWidget ignores a selected tile, so clearing first makes a press on
    // it announce focus and sound again.
    deselectAllWidgets();
    selectWidget(widget);
    hoverWidget = widget;
}

void OCDisplayFrame::slotWidgetMouseRelease(IDPWidget *widget, bool)
{
    if (widget && widgetList.contains(widget)) {
        // The sound follows the tile released last, also after a Ctrl press that left currentTile
        // alone.
        currentTile = widget;
        publishSound();
    }
    longKeyTimer.stop();
    longPressWidget = nullptr;
}

void OCDisplayFrame::slotWidgetEnterEvent(IDPWidget *widget, QEvent *)
{
    if (!widget || !widgetList.contains(widget))
        return;
    // In this zoom state a tile's stream is chosen again when the mouse enters it.
    if (gridZoomedFar)
        streamBySize(widget);
    hoverWidget = widget;
}

void OCDisplayFrame::slotWidgetLeaveEvent(IDPWidget *, QEvent *)
{
    hoverWidget = nullptr;
}

void OCDisplayFrame::slotDoubleClickOnView(IDPWidget *widget)
{
    if (!widget || !widgetList.contains(widget))
        return;
    // Otherwise a popup still waiting on the timer would open during the change of size.
    popupTimer.stop();
    // The main window maximises or restores the tile.
    maximizedWidget = widget->isMaximized() ? nullptr : widget;
    emit signalDoubleClickOnView(this, widget);
}

void OCDisplayFrame::slotDPWidgetResized(QPoint pt, IDPWidget *widget)
{
    if (settling || !widget || !widgetList.contains(widget))
        return;
    // (-1, -1) comes from a tile's refresh, not from a border drag.
    if (pt != QPoint(-1, -1)) {
        // Taken before resizeSpan, so the snapshot holds the layout as it was before the drag.
        pushLayoutSnapshot();
        displayLayout->resizeSpan(widget, pt);
    }
    streamBySize(widget);
    setDecoderSizes(widget, widget->isMaximized() ? 0 : 1);
}

void OCDisplayFrame::slotDPWidgetShowHide(bool isShow, IDPWidget *widget)
{
    if (!widget || !widgetList.contains(widget))
        return;
    if (widget->isAutoStreamSelect()) {
        // A tile without automatic streams skips this, so its channels keep their hidden state.
        for (int i = 0; i < widget->getChannelCount(); ++i)
            if (ISite *site = widget->getSite(i))
                site->setChannelHidden(widget->getChannel(i), !isShow);
        streamBySize(widget);
    }
    // A tile shown while it slides into its cell (a page opening) would
    // tell a size it only passes: its pictures would come blurred until the
    // refresh after the slide. Its cell's size is the one it ends at.
    int row = -1, col = -1;
    // findWidget fills the column before the row, while getCell takes the row first. Maximised and
    // popped-up tiles are left out, as their size is not that of their cell.
    const OCCell *cell = !widget->isMaximized() && !widget->isPoppedUp() && displayLayout->findWidget(widget, col, row)
                             ? displayLayout->getCell(row, col)
                             : nullptr;
    // Without a matching cell of valid size the tile's present geometry is used below.
    if (cell && cell->widget == widget && cell->size.isValid()) {
        for (int i = 0; i < widget->getChannelCount(); ++i)
            if (ISite *site = widget->getSite(i))
                site->setChannelDisplaySize(1, widget->getChannel(i), cell->size.width(), cell->size.height());
        return;
    }
    setDecoderSizes(widget, 1);
}

void OCDisplayFrame::slotWidgetEndOfData(IDPWidget *widget, bool isEOF)
{
    quint64 key = 0;
    // Only the end of the state acts here, when isEOF is false, and only if the tile has a site
    // key to pass to the layout.
    if (isEOF || !widget || !widgetList.contains(widget) || !firstSiteKey(widget, key))
        return;
    displayLayout->showEventAlarm(key, widget->getChannel(0), false);
}

void OCDisplayFrame::slotChangeChannelGrid(IDPWidget *widget, QString gridArray)
{
    if (!widget || !widgetList.contains(widget))
        return;
    if (ISite *site = widget->getSite(0))
        site->setChannelTitle(widget->getChannel(0), gridArray.toUtf8().toStdString(), 12, 16);
}

void OCDisplayFrame::slotChannelFuncClicked(IDPWidget *widget, int funcIndex, bool onOff)
{
    if (funcIndex != 1 || !widget || !widgetList.contains(widget))
        return;
    if (ISite *site = widget->getSite(0))
        site->setChannelMinDecodeSize(widget->getChannel(0), onOff);
}

// ---- Small slots ----

void OCDisplayFrame::slotLongKeyWidget()
{
    longKeyTimer.stop();
    // The tile under the mouse now, which may be null if the mouse has left all tiles; then no
    // tile is marked.
    longPressWidget = hoverWidget;
    update();
}

void OCDisplayFrame::slotPopupWidget()
{
    popupTimer.stop();
    // No popup during a border resize, nor for a maximised tile or one in PTZ mode.
    if (!currentTile || resizeWidget || currentTile->isMaximized() || currentTile->isPtzMode())
        return;
    if (currentTile->isPoppedUp()) {
        currentTile->animatePopup(false, currentTile->getTileGeometry());
        popupWidget = nullptr;
        // A tile that goes back is selected, and the slot ends there, so calling it again opens
        // and closes the popup in turn.
        selectWidget(currentTile);
        return;
    }
    const int w = width(), h = height();
    const QRect r = currentTile->getTileGeometry();
    // A tile that already fills half the page both ways would gain nothing.
    if (r.width() >= w / 2 && r.height() >= h / 2)
        return;
    // The popup is half the page each way and is placed over its tile. On a page of 1600 x 900, a
    // tile of 400 x 300 at (1200, 600) gives x = min(400, 1200) = 400. Since 400 + 800 is short of
    // its right edge 1599, x becomes 799; likewise y goes from 225 to 449.
    int x = qMin(w / 4, r.x());
    int y = qMin(h / 4, r.y());
    if (x + w / 2 < r.right())
        x = r.right() - w / 2;
    if (y + h / 2 < r.bottom())
        y = r.bottom() - h / 2;
    // Only one tile is popped up at a time, so the earlier one goes back first.
    if (popupWidget && popupWidget != currentTile && popupWidget->isPoppedUp())
        popupWidget->animatePopup(false, popupWidget->getTileGeometry());
    currentTile->animatePopup(true, QRect(x, y, w / 2, h / 2));
    popupWidget = currentTile;
}

void OCDisplayFrame::slotCheckCleanGrid()
{
    if (!displayLayout->removeEmptyRowsColumns())
        return;
    // Stopped and emptied first, or the moves of an earlier relayout would run again with the new
    // ones. clear also deletes those animations.
    animationGroup->stop();
    animationGroup->clear();
    displayLayout->relayout(animationGroup, QEasingCurve::OutCubic);
    animationGroup->start();
}

void OCDisplayFrame::slotPrintTopText(IDPWidget *widget, int textType, QString text)
{
    if (widget && widgetList.contains(widget))
        widget->setTopText(textType, text);
}

void OCDisplayFrame::slotPrintBottomText(IDPWidget *widget, int textType, QString text)
{
    if (widget && widgetList.contains(widget))
        widget->setBottomText(textType, text);
}

void OCDisplayFrame::slotToggleSelectedViewMenuVisible()
{
    for (IDPWidget *tile : qAsConst(selectedWidgets))
        tile->toggleTopButtonRow();
}

void OCDisplayFrame::slotShortkeyDelete()
{
    if (selectedWidgets.isEmpty())
        return;
    // Any answer but Yes, such as a closed dialog, leaves the tiles and the selection alone.
    if (ask(tr("Close Channel(s)"), tr("Do you want to close the selected channel(s)?"), MessageBoxQuestion)
        != QMessageBox::Yes)
        return;
    // A copy, so the loop doesn't depend on selectedWidgets staying unchanged while tiles are
    // closed.
    const QList<IDPWidget *> selected = selectedWidgets;
    for (IDPWidget *tile : selected)
        closeWidget(tile, true);
    selectedWidgets.clear();
    if (widgetList.isEmpty()) {
        // The page is empty: the main window is told with the largest key value, as there is no
        // site to name.
        emit signalDisplayFrameToMain(this, 0, qulonglong(-1));
        return;
    }
    selectWidget(widgetList.first());
}

// ---- The page's own mouse handlers ----

void OCDisplayFrame::mousePressEvent(QMouseEvent *event)
{
    const bool currentMaximized = currentTile && currentTile->isMaximized();
    if (event->buttons() & Qt::LeftButton) {
        // Off until the release, so the Delete key can't close a tile in the middle of a drag or
        // resize that still points to it.
        deleteShortcut->setEnabled(false);
        mousePressed = true;
        pressPos = event->pos();
        IDPWidget *under = nullptr;
        pressRow = pressColumn = -1;
        displayLayout->cellIndexAt(event->pos(), pressRow, pressColumn, under);
        if (under) {
            pressedWidget = under;
            // The popup covers other cells, and the tile found is the one in the cell under the
            // mouse. Without this test a press in the popup would start to drag that hidden tile.
            const bool inPopup = currentTile && currentTile->isPoppedUp()
                                 && currentTile->getTileGeometry().contains(event->pos());
            if (inPopup || currentMaximized) {
                pressedWidget = nullptr;
            } else if (under->isDigitalZoom() || under->getBorderZone(event->pos()) != 0) {
                // A border press resizes; neither it nor a zoomed tile drags.
                if (!under->isDigitalZoom()) {
                    // From here mouseMoveEvent sends the moves to this tile. pressedWidget is
                    // cleared below, so one press can't both resize and drag.
                    resizeWidget = under;
                    under->borderDragPress(event);
                }
                pressedWidget = nullptr;
            }
        } else {
            rubberBandActive = false;
            if (!currentMaximized) {
                // An area selection starts from nothing. Under a maximised tile the selection
                // stays and no band begins.
                deselectAllWidgets();
                rubberBandActive = true;
            }
            pressedWidget = resizeWidget = nullptr;
            // Kept in screen coordinates; the release maps the start back to the page.
            rubberBandStart = rubberBandEnd = event->globalPos();
            if (selectionOverlay) {
                selectionOverlay->setGeometry(QRect(event->pos(), QSize(0, 0)));
                selectionOverlay->show();
                selectionOverlay->raise();
            }
        }
    }
    emit signalSetDisplayFocused(this);
    if (event->pos().x() < kCornerWidth && event->pos().y() < kCornerHeight) {
        // buttons() holds all pressed buttons, so with both down the press counts as a left one.
        if (event->buttons() & Qt::LeftButton) {
            if (++cornerClickCount > kCornerPresses)
                showFps = true;
        } else if (event->buttons() & Qt::RightButton) {
            cornerClickCount = 0;
            showFps = false;
        }
    }
    QWidget::mousePressEvent(event);
}

void OCDisplayFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        // A press that moves is no long press.
        longKeyTimer.stop();
        longPressWidget = nullptr;
        // The order decides who gets the move: the maximised tile, then panning, the band, a tile
        // drag and last a border resize.
        if (hoverWidget && hoverWidget->isMaximized()) {
            // the maximised tile handles its own moves
        } else if (gridPanning) {
            panGrid(event->pos());
        } else if (rubberBandActive) {
            rubberBandEnd = event->globalPos();
            update();
        } else if (pressedWidget) {
            // A small tremble must not start a drag. With a start distance of 10, a move of 6
            // across and 5 down counts as 11 and starts it.
            if ((event->pos() - pressPos).manhattanLength() >= QApplication::startDragDistance())
                startWidgetDrag(event);
        } else if (resizeWidget) {
            resizeWidget->borderDragMove(event);
        }
    } else if (gridPanning || (hoverWidget && hoverWidget->isMaximized())) {
        if (hoverWidget)
            hoverWidget->borderDragMove(event);
    } else if (!resizeWidget) {
        // Sets the resize cursor over the border zones.
        IDPWidget *under = nullptr;
        if (displayLayout->widgetAt(event->pos(), under) && under && !under->isDigitalZoom())
            under->borderDragMove(event);
    }
    QWidget::mouseMoveEvent(event);
}

void OCDisplayFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // Set by a left press on the page only, so other releases skip to the timer and shortcut
    // below.
    if (mousePressed) {
        mousePressed = false;
        setCursor(Qt::ArrowCursor);
        // Cleared before the tile is told, so whatever the release sets off finds no resize in
        // progress.
        if (resizeWidget) {
            IDPWidget *tile = resizeWidget;
            resizeWidget = nullptr;
            tile->borderDragRelease(event);
        }
        displayLayout->clearDropHighlights();
        if (rubberBandActive) {
            rubberBandActive = false;
            QList<IDPWidget *> inBand;
            // The end point is already in page coordinates; only the start has to be mapped.
            displayLayout->widgetsInRect(mapFromGlobal(rubberBandStart), event->pos(), inBand);
            // Each call moves currentTile on, so focus and sound end at the last tile of the band.
            for (IDPWidget *tile : qAsConst(inBand))
                selectWidget(tile);
            rubberBandEnd = event->globalPos();
            update();
        }
        dragActive = false;
        pressedWidget = nullptr;
        if (selectionOverlay)
            selectionOverlay->hide();
        // A click on the background cleared the selection. If the band caught nothing, the current
        // tile is selected again, or the first one if there is none.
        if (selectedWidgets.isEmpty() && !widgetList.isEmpty())
            selectWidget(currentTile ? currentTile : widgetList.first());
    }
    // (-1, -1) drops the anchor, so the next pan starts from its own press.
    if (gridPanning)
        displayLayout->setPanAnchor(QPoint(-1, -1));
    longKeyTimer.stop();
    longPressWidget = nullptr;
    // Outside the block above, so a release of any button that arrives here brings the Delete key
    // back.
    deleteShortcut->setEnabled(true);
    QWidget::mouseReleaseEvent(event);
}

// For double clicks that reach the page itself; those on a tile come through
// slotDoubleClickOnView.
void OCDisplayFrame::mouseDoubleClickEvent(QMouseEvent *)
{
    // Compacts too: rows and columns emptied by closing go.
    relayoutWidgets(relayoutAnimationGroup, QEasingCurve::OutCubic);
}

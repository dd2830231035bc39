// Pages and tabs of the main window: the visible tab strip `tabbar` and the
// page stack `twDisplay` always hold the same number of entries at the same
// indices; `currentFrame` is the page every command goes to, or null when no
// page is left.

#include "OPlayer.h"

#include <QSignalBlocker>
#include <QTabBar>

#include "Configuration.h"
#include "OCDisplayFrame.h"
#include "OCDlgClose.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "PageFactory.h"
#include "TabStripFit.h"

namespace {

// Connects a page's signal to the window by signature. Every page is an
// OCDisplayFrame and has each signal named below; a signature the page's
// class does not declare is left unconnected, without a run-time warning.
void connectIfPresent(QObject *page, const char *signal, QObject *window, const char *member,
                      Qt::ConnectionType type = Qt::AutoConnection)
{
    const QByteArray normalized = QMetaObject::normalizedSignature(signal + 1);
    if (page->metaObject()->indexOfSignal(normalized.constData()) >= 0)
        QObject::connect(page, signal, window, member, type);
}

} // namespace

void OPlayer::slotCreateDisplay(QString _title)
{
    QString title = _title;
    if (title == QLatin1String("SITE_DROP") || title == QLatin1String("CHANNEL_DROP")) {
        if (!frameList.isEmpty())
            return;
        title.clear();
    }
    // The window's own name carries its number, so that it follows the
    // language later.
    int number = 0;
    if (title.isEmpty()) {
        number = ui.twDisplay->count() + 1;
        title = tr("Layout %1").arg(number);
    }

    auto *frame = qobject_cast<OCDisplayFrame *>(createPage(ui.twDisplay));
    if (!frame)
        return;
    frame->setMainWindow(this);
    frame->setAudioOn(audioOn);
    frame->setVolume(audioVolume);
    int total = 0;
    for (OCDisplayFrame *page : qAsConst(frameList))
        total += page->widgetCount();
    frame->setTotalChannelCount(total);
    frame->setStyleSheet(QStringLiteral("background-color:rgb(90,0,0);"));
    frameList << frame;

    connectIfPresent(frame, SIGNAL(signalCloseDisplay(OCDisplayFrame *)), this,
                     SLOT(slotCloseDisplay(OCDisplayFrame *)));
    connectIfPresent(frame, SIGNAL(signalSetDisplayFocused(OCDisplayFrame *)), this,
                     SLOT(slotSetDisplayFocused(OCDisplayFrame *)));
    connectIfPresent(frame, SIGNAL(signalReceiveCalendar(unsigned long long)), this,
                     SLOT(slotRecvCalendar(qulonglong)));
    connectIfPresent(frame, SIGNAL(signalChangeFocus(OCDisplayFrame *, QWidget *)), this,
                     SLOT(slotFocusChange(OCDisplayFrame *, QWidget *)));
    connectIfPresent(frame, SIGNAL(singalArriveRecDateInfo(void *)), this, SLOT(slotArriveRecDateInfo(void *)));
    connectIfPresent(frame, SIGNAL(singalArriveRecordInfo(void *)), this, SLOT(slotArriveRecordInfo(void *)));
    connectIfPresent(frame, SIGNAL(signalDoubleClickOnView(OCDisplayFrame *, IDPWidget *)), this,
                     SLOT(slotDoubleClickOnView(OCDisplayFrame *, IDPWidget *)));
    connectIfPresent(frame, SIGNAL(signalDisplayFrameToMain(OCDisplayFrame *, int, unsigned long long)), this,
                     SLOT(slotDisplayFrameToMain(OCDisplayFrame *, int, qulonglong)));
    connectIfPresent(frame, SIGNAL(signalLoadingDialogOpen()), this, SLOT(slotLoadingDialogOpen()));
    connectIfPresent(frame, SIGNAL(signalLoadingDialogClose()), this, SLOT(slotLoadingDialogClose()));
    // An open can end after the selection timer went off (a long open, or the
    // bottom bar hidden): the timeline follows the recording once it is there.
    connect(frame, &OCDisplayFrame::signalOpenFinished, this, [this](OCDisplayFrame *opened) {
        if (opened == currentFrame)
            slotAfterFocusChanged();
    });
    // The clock and the cursor follow the current tile's pictures as they
    // come: a tick alone lags them, the more at fast speeds and on a busy
    // window.
    connect(frame, &OCDisplayFrame::signalCurrentPictureTime, this, [this](OCDisplayFrame *shown) {
        if (shown == currentFrame)
            showPosition();
    });
    connectIfPresent(frame, SIGNAL(signalLoadingSetRange(int, int)), this, SLOT(slotLoadingSetRange(int, int)));
    connectIfPresent(frame, SIGNAL(signalLoadingSetValue(int)), this, SLOT(slotLoadingSetValue(int)));
    // Unique, as connectPageStills wires these too: twice would raise every
    // page message twice.
    connectIfPresent(frame, SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)), this,
                     SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)), Qt::UniqueConnection);
    connect(frame, &OCDisplayFrame::signalMessageRaised, this, &OPlayer::rememberPageMessage, Qt::UniqueConnection);
    connectIfPresent(frame, SIGNAL(signalMaskingSendPath(QString)), this, SLOT(slotMaskingGetPath(QString)),
                     Qt::UniqueConnection);
    // A page can also go with the window's widgets: never keep a dangling one.
    connect(frame, &QObject::destroyed, this, [this, frame] {
        frameList.removeAll(frame);
        if (currentFrame == frame)
            currentFrame = qobject_cast<OCDisplayFrame *>(ui.twDisplay->currentWidget());
    });

    currentFrame = frame;
    {
        // The strip and the stack change together; the switch runs once below.
        const QSignalBlocker quiet(ui.tabbar);
        const int index = ui.tabbar->addTab(new QWidget(ui.tabbar), title);
        ui.tabbar->tabBar()->setTabData(index, number > 0 ? QVariant(number) : QVariant());
        ui.twDisplay->addTab(frame, QString());
        ui.tabbar->setCurrentIndex(ui.tabbar->count() - 1);
    }
    fitTabStrip();
    slotActivateTabHeader(ui.tabbar->count() - 1);
}

void OPlayer::slotCreateDisplay() { slotCreateDisplay(QString()); }

void OPlayer::slotActivateTabHeader(int _index)
{
    // The strip reports -1 when its last tab goes.
    if (_index < 0 || _index >= ui.twDisplay->count())
        return;
    ui.twDisplay->setCurrentIndex(_index);
    currentFrame = qobject_cast<OCDisplayFrame *>(ui.twDisplay->widget(_index));
    for (OCDisplayFrame *page : qAsConst(frameList))
        if (page != currentFrame)
            page->suspendOtherWidgets(true, nullptr);
    if (currentFrame)
        currentFrame->suspendOtherWidgets(false, nullptr);
    timelineFollowsPage();
}

void OPlayer::timelineFollowsPage()
{
    qulonglong siteId = 0;
    int channel = -1;
    if (!showSelectedRecordPath(siteId, channel))
        ui.timetableView->resetView();
    showPosition();
}

void OPlayer::removeDisplayFrame(OCDisplayFrame *frame)
{
    const int at = frameList.lastIndexOf(frame);
    if (at >= 0)
        frameList.removeAt(at);
    if (currentFrame == frame)
        currentFrame = nullptr;
}

void OPlayer::closePageAt(int index)
{
    if (index < 0 || index >= ui.twDisplay->count())
        return;
    auto *page = qobject_cast<OCDisplayFrame *>(ui.twDisplay->widget(index));
    if (page && frameList.contains(page)) {
        removeDisplayFrame(page);
        page->closeAllWidgets();
        page->close();
    }
    // Both widgets lose the tab before either reports a change, so their
    // indices never disagree and no switch reaches a page being closed.
    const QSignalBlocker quietStrip(ui.tabbar);
    const QSignalBlocker quietStack(ui.twDisplay);
    ui.tabbar->removeTab(index);
    ui.twDisplay->removeTab(index);
    fitTabStrip();
    ui.tabbar->setCurrentIndex(0);
    ui.twDisplay->setCurrentIndex(0);
}

void OPlayer::slotCloseTabHeader(int _index)
{
    closePageAt(_index);
    currentFrame = qobject_cast<OCDisplayFrame *>(ui.twDisplay->currentWidget());
    if (currentFrame)
        currentFrame->suspendOtherWidgets(false, nullptr);
    // The strip's switch was kept quiet: the timeline shows the page now shown.
    timelineFollowsPage();
    emit signalLoadingDialogClose();
}

void OPlayer::startSequence(bool checked, QAbstractButton *other, const char *turn)
{
    sequenceTimer.stop();
    if (!checked)
        return;
    // One sequence at a time: tabs or the page's groups.
    if (other->isChecked())
        other->setChecked(false);
    disconnect(&sequenceTimer, SIGNAL(timeout()), this, SLOT(slotLayoutSequenceTimer()));
    disconnect(&sequenceTimer, SIGNAL(timeout()), this, SLOT(slotTabSequenceTimer()));
    connect(&sequenceTimer, SIGNAL(timeout()), this, turn);
    sequenceTimer.start(g_configuration.sequence * 1000);
}

void OPlayer::slotTabSequence(bool _checked)
{
    startSequence(_checked, ui.pbLayoutSequence, SLOT(slotTabSequenceTimer()));
}

void OPlayer::slotTabSequenceTimer()
{
    const int count = ui.tabbar->count();
    if (count == 0)
        return;
    ui.tabbar->setCurrentIndex((ui.tabbar->currentIndex() + 1) % count);
}

void OPlayer::slotCloseDisplay(OCDisplayFrame *_display)
{
    if (_display && frameList.contains(_display)) {
        removeDisplayFrame(_display);
        _display->closeAllWidgets();
        _display->close();
    }
    currentFrame = qobject_cast<OCDisplayFrame *>(ui.twDisplay->currentWidget());
    if (currentFrame == _display && !frameList.contains(_display))
        currentFrame = nullptr;
}

void OPlayer::slotCloseAllCurrentPage()
{
    if (currentFrame)
        currentFrame->closeAllWidgets();
    ui.timetableView->resetView();
    emit signalLoadingDialogClose();
}

void OPlayer::slotCloseSelectedChannels()
{
    if (currentFrame)
        currentFrame->closeSelectedWidgets();
}

void OPlayer::slotCloseDlg()
{
    if (g_configuration.closeAsk) {
        close();
        return;
    }
    // The wait box the button opened stands for the closing, not behind the
    // question: it goes while the user answers and comes back to close.
    emit signalLoadingDialogClose();
    OCDlgClose dialog(&g_configuration, this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    if (dialog.exec() == QDialog::Accepted) {
        emit signalLoadingDialogOpen();
        close();
    }
}

void OPlayer::slotSetDisplayFocused(OCDisplayFrame *_display)
{
    if (frameList.contains(_display))
        currentFrame = _display;
}

void OPlayer::slotFocusChange(OCDisplayFrame *_frame, QWidget *)
{
    if (!frameList.contains(_frame))
        return;
    currentFrame = _frame;
    if (bottomBarShown)
        afterSelectionTimer.start(300);
}

void OPlayer::slotAfterFocusChanged()
{
    afterSelectionTimer.stop();
    if (!currentFrame)
        return;
    resetCalendarFormats();
    const QDate day = ui.cwCalendar->selectedDate();
    currentFrame->requestMonthCalendar(day.year() * 10000 + day.month() * 100 + day.day());
    qulonglong siteId = 0;
    int channel = -1;
    QString path;
    if (currentFrame->getSelectedSiteId(siteId) && currentFrame->getSelectedChannel(channel)
        && currentFrame->getSelectedSiteKind() == 2 && currentFrame->getSelectedFilePath(path))
        ui.wgTimeTable->setRecordPath(path, channel);
}

void OPlayer::slotDisplayFrameToMain(OCDisplayFrame *_frame, int _index, qulonglong)
{
    if (_frame && frameList.contains(_frame) && (_index == 1 || _index == 2)) {
        if (_index == 1)
            ui.tabbar->update();
        _frame->suspendOtherWidgets(false, nullptr);
    }
    int total = 0;
    for (OCDisplayFrame *page : qAsConst(frameList))
        total += page->widgetCount();
    for (OCDisplayFrame *page : qAsConst(frameList))
        page->setTotalChannelCount(total);
    emit signalLoadingDialogClose();
}

void OPlayer::slotDoubleClickOnView(OCDisplayFrame *_frame, IDPWidget *_dpWidget)
{
    if (!_frame || !_dpWidget || !frameList.contains(_frame))
        return;
    QRect target = _frame->geometry();
    if (leftBarShown)
        target.setLeft(target.left() + ui.wgLeftBar->width() + 1);
    if (bottomBarShown)
        target.setBottom(target.bottom() - ui.wgBottomBar->height());
    if (_dpWidget->isMaximized()) {
        _dpWidget->animateMaximize(false, target);
        _frame->suspendOtherWidgets(false, _dpWidget);
    } else {
        _frame->restorePopupWidgets();
        _dpWidget->animateMaximize(true, target);
        _frame->suspendOtherWidgets(true, _dpWidget);
    }
}

void OPlayer::slotChangeTabName(int) {}
void OPlayer::slotDropDownDisplay(int) {}

void OPlayer::slotCloseAll()
{
    for (OCDisplayFrame *page : qAsConst(frameList))
        page->closeAllWidgets();
    ui.timetableView->resetView();
}

void OPlayer::slotRemoveDisplay(QString _title)
{
    if (ui.twDisplay->count() <= 1)
        return;
    if (!_title.isEmpty() && _title != ui.tabbar->tabText(ui.tabbar->currentIndex()))
        return;
    closePageAt(ui.tabbar->currentIndex());
    currentFrame = qobject_cast<OCDisplayFrame *>(ui.twDisplay->currentWidget());
    timelineFollowsPage();
}

void OPlayer::slotRemoveDisplay() { slotRemoveDisplay(QString()); }

void OPlayer::retranslatePageNames()
{
    QTabBar *tabs = ui.tabbar->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        const QVariant number = tabs->tabData(i);
        if (number.isValid())
            tabs->setTabText(i, tr("Layout %1").arg(number.toInt()));
    }
    fitTabStrip();
}

void OPlayer::fitTabStrip()
{
    // Qt's tab widget asks for no more than 200 pixels once it may scroll:
    // its tabs were cut to "La…" however wide the window. The strip takes
    // what its tabs need, up to what the bar's other parts leave over.
    QLayout *bar = ui.wgTopBar->layout();
    if (!bar)
        return;
    int others = 0, items = 0;
    for (int i = 0; i < bar->count(); ++i) {
        QWidget *part = bar->itemAt(i)->widget();
        if (!part || part->isHidden())
            continue;
        ++items;
        if (part != ui.tabbar && part != ui.wgMoveArea)
            others += qMax(part->minimumWidth(), part->sizeHint().width());
    }
    const QMargins margins = bar->contentsMargins();
    // A strip of the window stays free to drag it by.
    const int dragRoom = 40;
    const int room = ui.wgTopBar->width() - margins.left() - margins.right() - others
                     - bar->spacing() * qMax(0, items - 1) - dragRoom;
    if (!tabFit)
        tabFit = new TabStripFit(ui.tabbar->tabBar());
    // The strip's frame takes two pixels beside its tabs.
    const int need = tabFit->fit(room - 2) + 2;
    // The form's least width: a tab and the scroll buttons.
    const int least = 210;
    const int width = qMax(least, qMin(need, room));
    ui.tabbar->setMinimumWidth(width);
    ui.tabbar->setMaximumWidth(width);
}

void OPlayer::slotMovedTabHeader(int from, int to)
{
    ui.twDisplay->tabBar()->moveTab(from, to);
    ui.twDisplay->setCurrentIndex(ui.tabbar->currentIndex());
}

/*
 * Builds the player's main window, wires its controls to their slots and takes it down again. The
 * constructor loads the settings first, since the icons, colours, locale and geometry depend on
 * them, then makes the menu actions, the first page, the signal connections and the message and
 * loading dialogs, in that order. Work that may take long is announced by signalLoadingDialogOpen
 * and ended by signalLoadingDialogClose. closeEvent stops timers and closes the pages while the
 * window is still whole; the destructor then ends the index thread and the folder scanner before
 * the members go.
 */
#include "OPlayer.h"
#include "ComboPopupFit.h"

#include <QSignalBlocker>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QThread>

#include "CTimeoutMsg.h"
#include "DisplayFramePageAccess.h"
#include "Configuration.h"
#include "IUtility.h"
#include "MaskingTool.h"
#include "OCDisplayFrame.h"
#include "OCMsgBox.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "PlaybackIcons.h"
#include "ReadFileThread.h"
#include "Startup.h"
#include "StartupRules.h"
#include "TableMender.h"
#include "UiHelpers.h"
#include "platform/Platform.h"
#include "TitleButtons.h"

OPlayer::OPlayer(QWidget *parent) : QMainWindow(parent)
{
    ui.setupUi(this);
    fitListPopups(this);

    g_configuration.load();
    if (firstStartPending())
        detectGpuType();
    // The settings dialog's masking tool opens the masking dialog empty.
    installCaptureMaskingTool();

    QLocale locale;
    if (calendarLocale(g_configuration.language, &locale))
        ui.cwCalendar->setLocale(locale);

    maximized = g_configuration.orvaFullscreen;
    const QString edition = g_configuration.editionString();
    if (edition.contains(QLatin1String("zv")))
        ui.pbAudio->setIcon(QIcon(QStringLiteral(":/ORVA/images/zv/volume_mute16.png")));

    setAttribute(Qt::WA_MouseTracking);
    // A filter on the application sees the events of every object in the GUI thread from this line
    // on: eventFilter can already run during the rest of the constructor, when msgBox and
    // loadingDialog are still null.
    QCoreApplication::instance()->installEventFilter(this);

    IUtility *made = nullptr;
    if (createUtility(&made, 0)) {
        utility.reset(made);
        utility->initialize();
    }

    connect(ui.twDisplay, SIGNAL(customContextMenuRequested(const QPoint &)), this,
            SLOT(slotDisplayContextMenu(const QPoint &)));
    connect(ui.timetableView, SIGNAL(customContextMenuRequested(const QPoint &)), this,
            SLOT(slotTimeTableViewContextMenu(const QPoint &)));
    connect(ui.trDriveList, SIGNAL(customContextMenuRequested(const QPoint &)), this,
            SLOT(slotDriveListContextMenu(const QPoint &)));

    // The actions must exist before connectFormSignals names them as senders; a connect from a
    // null sender only warns and makes no connection.
    createContextActions();
    initWindowLayout();
    // The frameless window is not always the active one (a closed dialog
    // leaves no window active where no window manager hands it back), and
    // Qt shows tool tips of active windows only.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // Two tab widgets work as a pair: twDisplay holds the pages with its own bar hidden, and
    // ui.tabbar is the strip the user clicks. A page has to be added to and removed from both.
    ui.twDisplay->tabBar()->hide();
    applyTabStyle();

    slotCreateDisplay(QString());
    // The lambda reads currentFrame at each call, so the access follows a change of page and gets
    // null while there is none.
    setFilePageAccess(std::make_unique<DisplayFramePageAccess>([this] { return currentFrame; }));
    connectFormSignals();
    ui.wgMoveArea->installEventFilter(this);

    msgBox = new OCMsgBox(this);
    connect(msgBox, SIGNAL(signalFucntion(QString)), this, SLOT(slotMsgFunction(QString)));
    connect(this, SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)), this,
            SLOT(slotShowMessageBox(QString, QString, int, QString)));

    loadingDialog = new CTimeoutMsg(this, tr("Wait..."));
    connect(loadingDialog, SIGNAL(signalTimeout()), this, SIGNAL(signalLoadingDialogClose()));
    connect(loadingDialog, SIGNAL(signalCancel()), this, SIGNAL(signalLoadingDialogClose()));
    loadingDialog->setLoadingImage(true);
    connect(this, SIGNAL(signalLoadingDialogOpen()), this, SLOT(slotLoadingDialogOpen()));
    connect(this, SIGNAL(signalLoadingDialogClose()), this, SLOT(slotLoadingDialogClose()));
    connect(this, SIGNAL(signalLoadingSetRange(int, int)), this, SLOT(slotLoadingSetRange(int, int)));
    connect(this, SIGNAL(signalLoadingSetValue(int)), this, SLOT(slotLoadingSetValue(int)));

    const QString logoStyle = QStringLiteral(
        "QLabel{font-size:18px; font-weight:bold; color: %1; font-family:Segoe UI, 'Malgun Gothic';}");
    QString logoColour = QStringLiteral("rgb(241,92,34)");
    // The edition outranks the skin and the first match wins: a tamoro edition with skin 1 gets
    // #21A7D3, not the white of skins 1 and 3. With no match the colour set above stays.
    if (edition.contains(QLatin1String("tamoro")))
        logoColour = QStringLiteral("#21A7D3");
    else if (edition.contains(QLatin1String("fel_s")))
        logoColour = QStringLiteral("#231F20");
    else if (g_configuration.skin == 1 || g_configuration.skin == 3)
        logoColour = QStringLiteral("rgb(255,255,255)");
    ui.labelTopLogo->setStyleSheet(logoStyle.arg(logoColour));

    ui.wgTimeTable->setView(ui.timetableView);

    ui.wgGoto->hide();
    ui.pbGoto->hide();
    ui.pbGoto->setToolTip(tr("Go to"));

    if (!g_configuration.isProEdition())
        ui.wgRightBar->adjustSize();

    playIcon = basePlayIcon(g_configuration.skin);
    pauseIcon = basePauseIcon(g_configuration.skin);
    setPlaybackBarIcons({ui.pbPBFirst, ui.pbPBLast, ui.pbPBRW, ui.pbPBBackFrame, ui.pbPBForwordFrame, ui.pbPBFW},
                        g_configuration.skin);

    resetCalendarFormats();

    {
        // The start values are not speed commands.
        const QSignalBlocker quiet(ui.hsPBSpeed);
        // valueChanged is already connected to slotPBChangeSpeed by now, hence the blocker around
        // these calls. The start value 7 is the middle of 0 to 14, with seven steps on either
        // side.
        ui.hsPBSpeed->setMinimum(0);
        ui.hsPBSpeed->setValue(7);
        ui.hsPBSpeed->setMaximum(14);
        ui.hsPBSpeed->setTickInterval(1);
        ui.hsPBSpeed->setPageStep(1);
        ui.hsPBSpeed->setStyleSheet(speedHandleSheet(false));
    }

    platform::keepSystemAwake(true);

    msgTickCount = 0;
    // A little under a second, so that no second passes without a tick while the event loop keeps
    // up: ticks at 8.1, 9.0 and 9.9 seconds touch second 9 twice, but none is skipped.
    oneSecTimer.start(900);

    // A null rectangle (nothing stored yet) keeps the form's size.
    const QRect stored = g_configuration.preOrvaRect;
    if (!stored.isEmpty() && isRectOnScreen(stored))
        setGeometry(stored);
}

// Members are destroyed after this body, and the remaining child widgets later still, in the base
// classes' destructors. So whatever runs on another thread or could call back into this window has
// to be ended or disconnected here.
OPlayer::~OPlayer()
{
    delete msgBox;
    msgBox = nullptr;
    platform::keepSystemAwake(false);
    if (indexThread) {
        // Closing must not wait for a whole folder to be built.
        backupPack.cancel();
        // A std::thread destroyed while still joinable ends the program through std::terminate, so
        // the join must come before the reset.
        if (indexThread->joinable())
            indexThread->join();
        indexThread.reset();
    }
    stopFileList();
    // The pages go with the widgets below, after this object's members.
    for (OCDisplayFrame *frame : qAsConst(frameList))
        disconnect(frame, nullptr, this, nullptr);
    frameList.clear();
    currentFrame = nullptr;
}

void OPlayer::createContextActions()
{
    auto make = [this](const char *text) { return new QAction(tr(text), this); };
    actCloseAllChannels = make(QT_TR_NOOP("Close all Channels"));
    actCloseSelected = make(QT_TR_NOOP("Close the selected channels"));
    actDZoom = make(QT_TR_NOOP("D-Zoom"));
    actCapture = make(QT_TR_NOOP("Capture"));
    actPrint = make(QT_TR_NOOP("Print"));
    actExportAvi = make(QT_TR_NOOP("Image recording (AVI)"));
    actExportMp4 = make(QT_TR_NOOP("Original image recording (MP4)"));
    actDZoom->setCheckable(true);
    actViewAll = make(QT_TR_NOOP("View All"));
    actScreen1 = make(QT_TR_NOOP("1 Screen"));
    actScreen4 = make(QT_TR_NOOP("4 Screen"));
    actScreen9 = make(QT_TR_NOOP("9 Screen"));
    actScreen16 = make(QT_TR_NOOP("16 Screen"));
    actFileConvert = make(QT_TR_NOOP("File Convert"));
    actShowMode = make(QT_TR_NOOP("Mode (Live or PlayBack)"));
    actShowDateTime = make(QT_TR_NOOP("Date/Time"));
    actShowResolution = make(QT_TR_NOOP("Resolution"));
    actShowFps = make(QT_TR_NOOP("FPS"));
    actShowChannelTitle = make(QT_TR_NOOP("Channel Title"));
    actShowSiteName = make(QT_TR_NOOP("Site Name"));
    // For a checkable action Qt flips the mark before it emits triggered, so the slot sees the new
    // state. setChecked from code emits no triggered, so marks can be set without running the
    // slots.
    for (QAction *action : {actShowMode, actShowDateTime, actShowResolution, actShowFps,
                            actShowChannelTitle, actShowSiteName})
        action->setCheckable(true);
    actSiteRefresh = make(QT_TR_NOOP("Site Refresh"));
    actBackupStart = make(QT_TR_NOOP("Backup Start Set"));
    actBackupEnd = make(QT_TR_NOOP("Backup End Set"));
    actBackupClear = make(QT_TR_NOOP("Backup Clear"));
    actBackupOpen = make(QT_TR_NOOP("Backup Open"));
    actViewOneDay = make(QT_TR_NOOP("View One Day"));
    actTTRefresh = make(QT_TR_NOOP("Refresh"));
    actTTViewAll = make(QT_TR_NOOP("View all"));
    actDriveRefresh = make(QT_TR_NOOP("Refresh"));
}

// Called once, from the constructor: a second call would double the connections, and a click would
// run its slot twice. Names in SIGNAL and SLOT are matched at run time, so a misspelt one compiles
// and fails with a warning only.
void OPlayer::connectFormSignals()
{
    connect(ui.pbTabAdd, SIGNAL(clicked()), this, SLOT(slotCreateDisplay()));
    connect(ui.tabbar, SIGNAL(currentChanged(int)), this, SLOT(slotActivateTabHeader(int)));
    // The open signal is delivered at once and the closing slot is queued, so the loading dialog
    // is asked for before the close begins, and the slot runs only after the strip has finished
    // emitting. actCloseAllChannels and pbClose use the same pair.
    connect(ui.tabbar, SIGNAL(tabCloseRequested(int)), this, SIGNAL(signalLoadingDialogOpen()));
    connect(ui.tabbar, SIGNAL(tabCloseRequested(int)), this, SLOT(slotCloseTabHeader(int)),
            Qt::QueuedConnection);
    connect(ui.tabbar, SIGNAL(tabBarDoubleClicked(int)), this, SLOT(slotChangeTabName(int)));
    connect(ui.pbShowHideLeftBar, SIGNAL(clicked()), this, SLOT(slotShowHideLeftbar()));
    connect(ui.pbShowHideRightBar, SIGNAL(clicked()), this, SLOT(slotShowHideRightbar()));
    connect(ui.pbShowHideBottomBar, SIGNAL(clicked()), this, SLOT(slotShowHideBottombar()));
    connect(ui.pbConfig, SIGNAL(clicked()), this, SLOT(slotConfig()));
    connect(ui.pbAviConvertor, SIGNAL(clicked()), this, SLOT(slotAviConvertor()));
    for (QWidget *button : {ui.pbLayout1, ui.pbLayout4, ui.pbLayout9, ui.pbLayout16})
        connect(button, SIGNAL(clicked()), this, SLOT(slotClickScreenMode()));
    connect(ui.pbPrevious, SIGNAL(clicked()), this, SLOT(slotClickScreenModeNP()));
    connect(ui.pbNext, SIGNAL(clicked()), this, SLOT(slotClickScreenModeNP()));
    connect(ui.pbLayoutRelocate, SIGNAL(clicked()), this, SLOT(slotRelocate()));
    connect(ui.pbLayoutSequence, SIGNAL(clicked(bool)), this, SLOT(slotLayoutSequence(bool)));
    connect(ui.pbTabSequence, SIGNAL(clicked(bool)), this, SLOT(slotTabSequence(bool)));
    connect(ui.pbRollBack, SIGNAL(clicked()), this, SLOT(slotLayoutRollBack()));
    connect(ui.pbLayoutFull, SIGNAL(clicked(bool)), this, SLOT(slotLayoutFullMode(bool)));
    connect(&oneSecTimer, SIGNAL(timeout()), this, SLOT(slotOneSecTimer()));
    connect(&afterSelectionTimer, SIGNAL(timeout()), this, SLOT(slotAfterFocusChanged()));
    connect(&resizeEndTimer, SIGNAL(timeout()), this, SLOT(slotResizeEndTimer()));
    connect(&fullScreenTimer, SIGNAL(timeout()), this, SLOT(slotFullScreenTimer()));
    connect(&msgTimer, SIGNAL(timeout()), this, SLOT(slotMsgTimer()));
    connect(ui.pbGoto, SIGNAL(clicked()), this, SLOT(slotGotoClndClicked()));
    connect(ui.cwCalendar, SIGNAL(selectionChanged()), this, SLOT(slotCalendarSelChanged()));
    connect(ui.cwCalendar, SIGNAL(currentPageChanged(int, int)), this,
            SLOT(slotChangeCalenderPage(int, int)));
    connect(ui.pbGotoSearch, SIGNAL(clicked()), this, SLOT(slotGotoSearch()));
    // valueChanged also comes from setValue in code, so a change made there is a speed command
    // unless the slider's signals are blocked, as in the constructor.
    connect(ui.hsPBSpeed, SIGNAL(valueChanged(int)), this, SLOT(slotPBChangeSpeed(int)));
    connect(ui.hsPBSpeed, SIGNAL(sliderMoved(int)), this, SLOT(slotPBsliderMoved(int)));
    connect(ui.hsPBSpeed, SIGNAL(sliderReleased()), this, SLOT(sliderReleased()));
    connect(ui.pbPBPauseContinue, SIGNAL(clicked()), this, SLOT(slotPBPauseContinue()));
    connect(ui.pbPBFW, SIGNAL(clicked()), this, SLOT(slotPBFW()));
    connect(ui.pbPBRW, SIGNAL(clicked()), this, SLOT(slotPBRW()));
    connect(ui.pbPBFirst, SIGNAL(clicked()), this, SLOT(slotGotoFirst()));
    connect(ui.pbPBLast, SIGNAL(clicked()), this, SLOT(slotGotoLast()));
    connect(ui.pbPBForwordFrame, SIGNAL(clicked()), this, SLOT(slotPBFFrame()));
    connect(ui.pbPBBackFrame, SIGNAL(clicked()), this, SLOT(slotPBBFrame()));
    connect(ui.pbMinimize, SIGNAL(clicked()), this, SLOT(showMinimized()));
    connect(ui.pbMaximize, SIGNAL(clicked()), this, SLOT(slotShowMaximize()));
    connect(ui.pbAudio, SIGNAL(clicked()), this, SLOT(slotAudioClicked()));
    // With Qt's default tracking a drag step emits both signals, so slotSliderMove runs twice with
    // the same value and has to bear repeating. valueChanged adds the keyboard, the wheel and
    // changes from code.
    connect(ui.hsAudio, SIGNAL(sliderMoved(int)), this, SLOT(slotSliderMove(int)));
    connect(ui.hsAudio, SIGNAL(valueChanged(int)), this, SLOT(slotSliderMove(int)));

    connect(actDZoom, SIGNAL(triggered()), this, SLOT(slotChannelDZoom()));
    connect(actCapture, SIGNAL(triggered()), this, SLOT(slotChannelCapture()));
    connect(actPrint, SIGNAL(triggered()), this, SLOT(slotChannelPrint()));
    connect(actExportAvi, SIGNAL(triggered()), this, SLOT(slotChannelExport()));
    connect(actExportMp4, SIGNAL(triggered()), this, SLOT(slotChannelExport()));
    connect(actViewAll, SIGNAL(triggered()), this, SLOT(slotRelocate()));
    for (QAction *action : {actScreen1, actScreen4, actScreen9, actScreen16})
        connect(action, SIGNAL(triggered()), this, SLOT(slotClickScreenMode()));
    connect(actFileConvert, SIGNAL(triggered()), this, SLOT(slotClickConvert()));
    connect(actCloseAllChannels, SIGNAL(triggered()), this, SIGNAL(signalLoadingDialogOpen()));
    connect(actCloseAllChannels, SIGNAL(triggered()), this, SLOT(slotCloseAllCurrentPage()),
            Qt::QueuedConnection);
    connect(actCloseSelected, SIGNAL(triggered()), this, SLOT(slotCloseSelectedChannels()));

    connect(ui.wgTimeTable, SIGNAL(signalIndicatorMoved(int, QDateTime)), this,
            SLOT(slotIndicatorMoved(int, QDateTime)));
    connect(ui.wgTimeTable, SIGNAL(signalRequestRecStartEndDateTime()), this,
            SLOT(slotRecStartEndDateTime()));
    connect(ui.wgTimeTable, SIGNAL(signalRequestRecordedData()), this, SLOT(slotNeedRecordedData()));
    connect(ui.wgTimeTable->hideButton(), SIGNAL(clicked()), this, SLOT(slotShowHideBottombar()));
    connect(ui.pbHelp, SIGNAL(clicked()), this, SLOT(slotHelp()));
    connect(ui.pbClose, SIGNAL(clicked()), this, SIGNAL(signalLoadingDialogOpen()));
    connect(ui.pbClose, SIGNAL(clicked()), this, SLOT(slotCloseDlg()), Qt::QueuedConnection);
    settleTitleButtons({ui.pbConfig, ui.pbHelp, ui.pbMinimize, ui.pbMaximize, ui.pbClose});

    connect(actShowMode, SIGNAL(triggered()), this, SLOT(slotShowTextMode()));
    connect(actShowDateTime, SIGNAL(triggered()), this, SLOT(slotShowTextDateTime()));
    connect(actShowResolution, SIGNAL(triggered()), this, SLOT(slotShowTextResolution()));
    connect(actShowChannelTitle, SIGNAL(triggered()), this, SLOT(slotShowTextChannelTitle()));
    connect(actShowSiteName, SIGNAL(triggered()), this, SLOT(slotShowTextSiteName()));
    connect(actShowFps, SIGNAL(triggered()), this, SLOT(slotShowTextFps()));
    connect(actViewOneDay, SIGNAL(triggered()), this, SLOT(slotViewOneDay()));
    connect(actTTRefresh, SIGNAL(triggered()), this, SLOT(slotTTRefresh()));
    connect(actTTViewAll, SIGNAL(triggered()), this, SLOT(slotTTWideView()));
    connect(actDriveRefresh, SIGNAL(triggered()), this, SLOT(slotDriveRefreshClicked()));

    connect(ui.trDriveList, SIGNAL(doubleClicked(QModelIndex)), this,
            SLOT(slotFolderListClicked(QModelIndex)));
    connect(ui.trDriveList, &QTreeView::expanded, this, &OPlayer::driveTreeExpanded);
    // Slots run in the order of connection, so the dialog is asked for before the recording is
    // opened; swapping the two connections would turn that round.
    connect(ui.trFileList, SIGNAL(doubleClicked(QModelIndex)), this, SIGNAL(signalLoadingDialogOpen()));
    connect(ui.trFileList, SIGNAL(doubleClicked(QModelIndex)), this,
            SLOT(slotFileListDbClicked(QModelIndex)));
    connect(ui.trFileList, SIGNAL(clicked(QModelIndex)), this, SLOT(slotFileListClicked(QModelIndex)));
    connect(this, SIGNAL(signalFillFileList(QString, QStringList)), this,
            SLOT(slotFillFileList(QString, QStringList)));
    connect(ui.pbCreateInxFile, SIGNAL(clicked()), this, SLOT(slotCreateInxFile()));
    connect(ui.pbCancelInxFile, SIGNAL(clicked()), this, SLOT(slotCancelInxFile()));
    // Nothing to cancel until a table building starts.
    ui.pbCancelInxFile->setEnabled(false);
    connect(ui.cbFileFormat, SIGNAL(currentIndexChanged(int)), this, SLOT(slotFileFormatSelected(int)));
    connect(ui.pbSSFPassword, SIGNAL(toggled(bool)), this, SLOT(slotSSFPasswordClick(bool)));
    connect(ui.pbFileOneChannel, SIGNAL(released()), this, SLOT(slotFileChannelSelectClicked()));
    connect(ui.pbFileMultiChannel, SIGNAL(released()), this, SLOT(slotFileChannelSelectClicked()));
    // Made once: every index job reports through the same pack.
    connect(&backupPack, SIGNAL(signalTTXProgress(int)), this, SLOT(slotProgressTTX(int)));
    // The pack emits from the building thread while this window lives in the GUI thread, so these
    // automatic connections are queued and the slots may touch widgets. A progress report can
    // therefore still arrive after the job was cancelled.
    connect(&backupPack, SIGNAL(signalTTXScanProgress(int)), this, SLOT(slotProgressTTXScan(int)));
    connect(&backupPack, SIGNAL(signalTTXReplaced(QString)), this, SLOT(slotTableReplaced(QString)));
    // The end of a job takes the same slot as the cancel button. The explicit queue makes it run
    // from the event loop and not inside the emit, whichever thread emits, so the slot can wait
    // for the index thread without that thread waiting for itself.
    connect(this, SIGNAL(signalFinishedInxFile()), this, SLOT(slotCancelInxFile()), Qt::QueuedConnection);
    goneRowsTimer.setSingleShot(true);
    // start() on a running timer begins the wait again: changes at 0, 200 and 400 ms lead to one
    // look at 900 ms when each starts the timer.
    goneRowsTimer.setInterval(500);
    connect(&goneRowsTimer, &QTimer::timeout, this, &OPlayer::dropRowsOfGoneRecordings);
    // Tables made again while recordings play, one message for those close
    // together (a page of channels seeking through the same damage).
    mendedTimer.setSingleShot(true);
    mendedTimer.setInterval(1500);
    connect(&mendedTimer, &QTimer::timeout, this, &OPlayer::reportMendedTables);
    // The mender is a shared instance, not a part of this window. Naming this as context drops the
    // connection when the window is destroyed and has the lambda run in the window's thread,
    // wherever the signal is emitted.
    connect(&TableMender::instance(), &TableMender::tableRemade, this,
            [this](const QString &recording, const QString &keptAs) { tableMended(recording, keptAs); });
    connect(&TableMender::instance(), &TableMender::tableCorrectedForSession, this,
            [this](const QString &recording, const QString &sideFile) { tableMended(recording, sideFile, true); });
}

void OPlayer::closeEvent(QCloseEvent *event)
{
    ui.wgTimeTable->clearThumbs();
    ui.timetableView->clearAll();
    // These timers stop before the pages close, so no position tick, delayed focus step or
    // sequence turn meets a page half closed.
    oneSecTimer.stop();
    afterSelectionTimer.stop();
    resizeEndTimer.stop();
    msgTimer.stop();
    sequenceTimer.stop();
    // Every page stops and closes its sites (the display frame fills this).
    for (int i = ui.twDisplay->count() - 1; i >= 0; --i)
        ui.twDisplay->widget(i)->close();
    emit signalLoadingDialogClose();
    // A table build may still be running here; it is cancelled and joined in the destructor, not
    // on close.
    event->accept();
}

void OPlayer::detectGpuType()
{
    // Loads first, so that save() writes the new type on top of the settings as stored. The
    // present type goes in beside the adapter names, and the result is saved even when it is
    // unchanged.
    g_configuration.load();
    g_configuration.gpuType = gpuTypeFromAdapterText(adapterNamesText(), g_configuration.gpuType);
    g_configuration.save();
}

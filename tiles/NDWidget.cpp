// Building the painter tile (layout, bars, connections), showing and hiding
// it, its timers and playback mode.

#include "NDWidget.h"

#include "Configuration.h"
#include "OCInfoPanel.h"
#include "OCPTZPanel.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "OCScreenMenuSub.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <future>

namespace {

// Tiles slide across each other (swaps, relayouts, pop-ups). Qt's fast move
// copies an opaque widget's old pixels to its new place and repaints only the
// rest; with several tiles moving under one another it leaves copies of a
// tile behind for a few frames. A moved tile is repainted whole instead. Set
// before any widget moves; a value the user set is kept.
const bool kWholeRepaintOnMove = [] {
    if (!qEnvironmentVariableIsSet("QT_NO_FAST_MOVE"))
        qputenv("QT_NO_FAST_MOVE", "1");
    return true;
}();

QString blankPicturePath(const QString &edition)
{
    if (edition.contains(QLatin1String("pavix")))
        return QStringLiteral(":/ORVA/images/pavixton/blank_720.png");
    if (edition.contains(QLatin1String("zv")))
        return edition.contains(QLatin1String("fel_s")) ? QStringLiteral(":/ORVA/images/felo_s/blank_720.png")
                                                        : QStringLiteral(":/ORVA/images/zv/blank_720.png");
    if (edition.contains(QLatin1String("tamoro")))
        return QStringLiteral(":/ORVA/images/tamoro/blank_720.png");
    if (edition.contains(QLatin1String("wex")))
        return QStringLiteral(":/ORVA/images/wex/blank_720.png");
    if (edition.contains(QLatin1String("yul")))
        return QStringLiteral(":/ORVA/images/yul/blank_720.png");
    return QStringLiteral(":/ORVA/images/blank_720.png");
}

QImage decodeBlank(const QString &path)
{
    const QImage blank(path);
    return blank.isNull() ? QImage() : blank.convertToFormat(QImage::Format_RGBA8888);
}

// The blank picture decoded once for every tile: a page of 64 tiles would
// otherwise decode the PNG 64 times while it opens. A page asks for it ahead
// (preloadTilePictures), so the first tile does not decode it on the GUI
// thread either. Both tables: GUI thread only.
QHash<QString, QImage> &decodedBlanks()
{
    static QHash<QString, QImage> decoded;
    return decoded;
}
QHash<QString, std::shared_future<QImage>> &comingBlanks()
{
    static QHash<QString, std::shared_future<QImage>> coming;
    return coming;
}

QImage blankPicture(const QString &path)
{
    QHash<QString, QImage> &decoded = decodedBlanks();
    auto it = decoded.find(path);
    if (it == decoded.end()) {
        const auto coming = comingBlanks().take(path);
        it = decoded.insert(path, coming.valid() ? coming.get() : decodeBlank(path));
    }
    return it.value();
}

QString dropHighlightStyle(const QString &edition, int skin)
{
    if (edition.contains(QLatin1String("tamoro")))
        return QStringLiteral("background-color:rgba(33, 167, 211, 70%);");
    if (edition.contains(QLatin1String("fel_s")))
        return QStringLiteral("background-color:rgba(252, 210, 13, 70%);");
    if (skin == 2)
        return QStringLiteral("background-color:rgba(206, 2, 2, 70%);");
    if (skin == 1 || skin == 3)
        return QStringLiteral("background-color:rgba(0, 129, 210, 70%);");
    return QStringLiteral("background-color:rgba(241, 92, 34, 70%);");
}

} // namespace

void preloadTilePictures()
{
    const QString path = blankPicturePath(g_configuration.editionString());
    if (decodedBlanks().contains(path) || comingBlanks().contains(path))
        return;
    // A decode still running when the application goes must end before the
    // resources and image plugins it reads do.
    static const bool waitAtExit = [] {
        qAddPostRoutine([] {
            for (const std::shared_future<QImage> &coming : qAsConst(comingBlanks()))
                coming.wait();
        });
        return true;
    }();
    Q_UNUSED(waitAtExit);
    comingBlanks().insert(path, std::async(std::launch::async, decodeBlank, path).share());
}

NDWidget::NDWidget(QWidget *mainWindow, QWidget *frame, IDPWidget::DISPLAY_TYPE type, int layoutMode,
                   int channelCount)
    : QWidget(frame)
    , m_mainWindow(mainWindow)
    , m_frame(frame)
    , m_layoutMode(layoutMode)
{
    displayType = type;
    setMouseTracking(true);
    m_autoStreamSelect = g_configuration.streamType == 0;

    m_blankPicture = blankPicture(blankPicturePath(g_configuration.editionString()));

    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setDuration(200);
    connect(m_animation, &QPropertyAnimation::finished, this, &NDWidget::slotAnimationFinished);

    connectToFrame();
    connect(&m_refreshTimer, &QTimer::timeout, this, &NDWidget::slotRefresh);
    connect(&m_showHideTimer, &QTimer::timeout, this, &NDWidget::slotShowHideTimer);
    connect(&m_playCheckTimer, &QTimer::timeout, this, &NDWidget::slotPlayCheckTimer);
    connect(&m_enterTimer, &QTimer::timeout, this, &NDWidget::slotEnterTimer);
    m_hoverWatch.setInterval(250);
    connect(&m_hoverWatch, &QTimer::timeout, this, &NDWidget::dropHoverIfCursorLeft);
    setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,100%);"));
    // The paint fills every pixel: neither the tile's nor the page's
    // background is painted under it first, which on a full page costs as
    // much as the pictures.
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildLayout();
    for (int i = 0; i < channelCount; ++i)
        addChannel(nullptr, -1);
}

NDWidget::~NDWidget()
{
    // A panel shown over the page is not the tile's child.
    delete m_infoPanel;
    m_animation->stop();
    clearChannels();
}

void NDWidget::connectToFrame()
{
    if (!m_frame)
        return;
    connect(this, SIGNAL(signalEndOfResize(QPoint,IDPWidget*)), m_frame, SLOT(slotDPWidgetResized(QPoint,IDPWidget*)));
    connect(this, SIGNAL(signalShowHide(bool,IDPWidget*)), m_frame, SLOT(slotDPWidgetShowHide(bool,IDPWidget*)));
    connect(this, SIGNAL(signalDoubleClickOnView(IDPWidget*)), m_frame, SLOT(slotDoubleClickOnView(IDPWidget*)));
    connect(this, SIGNAL(signalMousePress(IDPWidget*,bool,bool)), m_frame,
            SLOT(slotWidgetMousePress(IDPWidget*,bool,bool)));
    connect(this, SIGNAL(signalMouseRelease(IDPWidget*,bool)), m_frame, SLOT(slotWidgetMouseRelease(IDPWidget*,bool)));
    connect(this, SIGNAL(signalEnterEvent(IDPWidget*,QEvent*)), m_frame, SLOT(slotWidgetEnterEvent(IDPWidget*,QEvent*)));
    connect(this, SIGNAL(signalLeaveEvent(IDPWidget*,QEvent*)), m_frame, SLOT(slotWidgetLeaveEvent(IDPWidget*,QEvent*)));
    connect(this, SIGNAL(signalEndOfData(IDPWidget*,bool)), m_frame, SLOT(slotWidgetEndOfData(IDPWidget*,bool)));
    connect(this, SIGNAL(signalChannelFuncClicked(IDPWidget*,int,bool)), m_frame,
            SLOT(slotChannelFuncClicked(IDPWidget*,int,bool)));
    connect(this, SIGNAL(signalIDPEvent(IDP_AI_DATA)), m_frame, SLOT(slotDPWidgetEvent(IDP_AI_DATA)));
    connect(this, SIGNAL(signalChangeChannelGrid(IDPWidget*,QString)), m_frame,
            SLOT(slotChangeChannelGrid(IDPWidget*,QString)));
}

void NDWidget::connectToMainWindow()
{
    if (m_mainWindow) {
        connect(this, SIGNAL(signalRW()), m_mainWindow, SLOT(slotPBRW()));
        connect(this, SIGNAL(signalBFrame()), m_mainWindow, SLOT(slotPBBFrame()));
        connect(this, SIGNAL(signalPlay()), m_mainWindow, SLOT(slotPBPauseContinue()));
        connect(this, SIGNAL(signalPause()), m_mainWindow, SLOT(slotPBPauseContinue()));
        connect(this, SIGNAL(signalFFrame()), m_mainWindow, SLOT(slotPBFFrame()));
        connect(this, SIGNAL(signalFF()), m_mainWindow, SLOT(slotPBFW()));
        connect(this, SIGNAL(signalBack10Sec()), m_mainWindow, SLOT(slotPBBack10Sec()));
        connect(this, SIGNAL(signalFwd10Sec()), m_mainWindow, SLOT(slotPBFwd10Sec()));
        connect(this, SIGNAL(signalVideoRec()), m_mainWindow, SLOT(slotChannelExport()));
        connect(this, SIGNAL(signalPrint(QWidget*,IDPWidget*)), m_mainWindow, SLOT(slotPrintClicked(QWidget*,IDPWidget*)));
        connect(this, SIGNAL(signalCapture(QWidget*,IDPWidget*)), m_mainWindow,
                SLOT(slotCaptureClicked(QWidget*,IDPWidget*)));
        // The main window has no PTZ receiver; connect only to one that exists.
        if (m_mainWindow->metaObject()->indexOfSlot("slotPtzControl(int,PTZCMD::CMD)") >= 0)
            connect(this, SIGNAL(signalPtzControl(int,PTZCMD::CMD)), m_mainWindow,
                    SLOT(slotPtzControl(int,PTZCMD::CMD)));
    }
    // Queued: the frame deletes the tile on this signal, which must not
    // happen inside the tile's own button handler.
    if (m_frame)
        connect(this, SIGNAL(signalClose(IDPWidget*)), m_frame, SLOT(slotCloseClicked(IDPWidget*)),
                Qt::QueuedConnection);
}

void NDWidget::buildLayout()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(3, 3, 3, 3);
    if (!m_topBar) {
        m_topBar = new OCScreenMenu(this);
        m_topBar->setAttribute(Qt::WA_DeleteOnClose);
        m_layout->addWidget(m_topBar, 0, Qt::AlignTop | Qt::AlignRight);
        m_topBar->setButtonRowVisible(false);
    }
    createBottomMenu(m_layout);
    m_layout->addStretch(1);
    connectToMainWindow();
    setFontSizeClass(g_configuration.fontsize);
}

void NDWidget::createBottomMenu(QBoxLayout *)
{
    m_bottomBar = new OCScreenBottomMenu(this);
    m_bottomBar->setAttribute(Qt::WA_DeleteOnClose);
    m_bottomBar->setTitleArea([this] { return titleArea(); });
    placeBottomBar();
    m_dropHighlight = new QWidget(this);
    m_dropHighlight->hide();
    m_dropHighlight->setStyleSheet(dropHighlightStyle(g_configuration.editionString(), g_configuration.skin));
}

void NDWidget::placeBottomBar()
{
    if (!m_bottomBar)
        return;
    const int h = m_bottomBar->barHeight();
    m_bottomBar->setGeometry(0, height() - h, width(), h);
    m_bottomBar->updateLayout();
}

void NDWidget::createPlaybackBar(QBoxLayout *layout)
{
    delete m_playbackBar;
    m_playbackBar = new OCScreenMenuSub(this);
    m_playbackBar->setAttribute(Qt::WA_DeleteOnClose);
    m_playbackBar->setShown(false, false);
    if (layout)
        layout->addWidget(m_playbackBar, 0, Qt::AlignBottom);
}

void NDWidget::createInfoPanel(QBoxLayout *layout)
{
    delete m_infoPanel;
    m_infoPanel = new OCInfoPanel(this);
    m_infoPanel->setAttribute(Qt::WA_DeleteOnClose);
    m_infoPanel->setShown(false);
    if (m_mainWindow) {
        connect(m_infoPanel, SIGNAL(signalGotoPlay(QDateTime)), m_mainWindow, SLOT(slotPBGotoPlay(QDateTime)));
        // Receivers the main window may not have: connect only to existing ones.
        if (m_mainWindow->metaObject()->indexOfSlot("slotRelayClicked(int,bool)") >= 0)
            connect(m_infoPanel, SIGNAL(signalRelayNumClicked(int,bool)), m_mainWindow,
                    SLOT(slotRelayClicked(int,bool)));
        if (m_mainWindow->metaObject()->indexOfSlot("slotDorVoDeviceDetailOpen(QString)") >= 0)
            connect(m_infoPanel, SIGNAL(signalDorVoDeviceDetailOpen(QString)), m_mainWindow,
                    SLOT(slotDorVoDeviceDetailOpen(QString)));
    }
    connect(m_infoPanel, &OCInfoPanel::signalMousePress, this, &NDWidget::slotPanelClicked);
    // Placed by the tile, not by `layout`: in the layout the panel moved
    // whenever the playback bar came or went, and a small tile squeezed it.
    Q_UNUSED(layout);
    m_infoPanelOpen = false;
    m_infoPanel->installEventFilter(this);
}

void NDWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_logic.setBaseSize(size());
    placeAreaEditor(areaEditorShown);
    // A resize keeps the cells being edited.
    placeSelectionGrid(selectionGridShown, QString());
    placeBottomBar();
    if (m_topBar)
        m_topBar->updateLayout();
    if (m_ptzPanel)
        m_ptzPanel->updateIconSize(QSize());
    if (m_playbackBar)
        m_playbackBar->setButtonIconSize(QSize(0, 0));
    if (isVisible())
        m_refreshTimer.start(1500);
    placeInfoPanel();
    dropHoverIfCursorLeft();
}

void NDWidget::closeEvent(QCloseEvent *event)
{
    m_refreshTimer.stop();
    QWidget::closeEvent(event);
}

// ---- Showing, hiding and timers ----

void NDWidget::requestShow()
{
    m_suspended = false;
    if (!m_shown) {
        show();
        m_shown = true;
        m_showHideTimer.start(100);
    }
}

void NDWidget::requestHide()
{
    m_suspended = true;
    if (m_shown) {
        hide();
        m_shown = false;
        m_showHideTimer.start(100);
    }
}

void NDWidget::slotShowHideTimer()
{
    m_showHideTimer.stop();
    emit signalShowHide(m_shown, this);
    if (m_shown)
        setNoVideo(false);
}

void NDWidget::setShownWithRefresh(bool on)
{
    setVisible(on);
    m_refreshTimer.start(1000);
}

void NDWidget::slotRefresh()
{
    m_refreshTimer.stop();
    if (m_ptzPanel)
        m_ptzPanel->updateIconSize(QSize());
    if (m_playbackBar)
        m_playbackBar->setButtonIconSize(QSize(0, 0));
    placeSelectionGrid(selectionGridShown, refreshedGridText());
    emit signalEndOfResize(QPoint(-1, -1), this);
    setNoVideo(false);
}

QString NDWidget::refreshedGridText()
{
    return m_rows.isEmpty() ? QString() : QString::fromUtf8(m_rows[0].select_area);
}

void NDWidget::slotPlayCheckTimer()
{
    if (!m_playbackBar)
        return;
    ISite *site = getSite(0);
    if (!m_playbackBar->isVisible() || !site) {
        m_playCheckTimer.stop();
        return;
    }
    int mode = PLAY_MODE_FORWARD;
    site->getPlayMode(&mode);
    setPlayButtonState(!(mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD || mode == PLAY_MODE_PAUSE));
}

void NDWidget::setPlayback(bool on)
{
    if (on) {
        createPlaybackBar(m_layout);
        m_playback = 1;
        m_borderColor = Qt::darkGreen;
    } else {
        delete m_playbackBar;
        m_playback = 0;
        m_borderColor = Qt::darkGray;
    }
    if (m_topBar)
        m_topBar->setPlaybackMode(on);
    if (m_playbackBar)
        m_playbackBar->setPlaying(on);
    setSelected(m_selected);
    emit signalEndOfData(this, false);
}

void NDWidget::slotPlayback(bool checked)
{
    if (checked)
        emit signalPlay();
    else
        emit signalPause();
    setPlayButtonState(checked);
}

void NDWidget::setPlayButtonState(bool playing)
{
    if (m_playbackBar)
        m_playbackBar->setPlaying(playing);
}

void NDWidget::setEndOfData(bool on)
{
    m_endOfData = on;
    emit signalEndOfData(this, on);
}

void NDWidget::closeAndDelete()
{
    close();
    deleteLater();
}

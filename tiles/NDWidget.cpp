#include "NDWidget.h"

#include "Configuration.h"
#include "OCInfoPanel.h"
#include "OCPTZPanel.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "OCScreenMenuSub.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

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

// RGBA bytes into the raster engine's own 32-bit format, reusing `image`'s
// buffer when it has the size already: the tile's one copy of a picture.
void copyRgba(QImage &image, const uchar *rgba, int width, int height)
{
    if (image.width() != width || image.height() != height || image.format() != QImage::Format_RGB32)
        image = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *in = rgba + size_t(y) * size_t(width) * 4;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 4)
            out[x] = 0xff000000u | (QRgb(in[0]) << 16) | (QRgb(in[1]) << 8) | QRgb(in[2]);
    }
}

constexpr int kMaxPictureSide = 16384;

} // namespace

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

    const QImage blank(blankPicturePath(g_configuration.editionString()));
    if (!blank.isNull())
        m_blankPicture = blank.convertToFormat(QImage::Format_RGBA8888);

    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setDuration(200);
    connect(m_animation, &QPropertyAnimation::finished, this, &NDWidget::slotAnimationFinished);

    connectToFrame();
    connect(&m_refreshTimer, &QTimer::timeout, this, &NDWidget::slotRefresh);
    connect(&m_showHideTimer, &QTimer::timeout, this, &NDWidget::slotShowHideTimer);
    connect(&m_playCheckTimer, &QTimer::timeout, this, &NDWidget::slotPlayCheckTimer);
    connect(&m_enterTimer, &QTimer::timeout, this, &NDWidget::slotEnterTimer);
    setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,100%);"));
    buildLayout();
    for (int i = 0; i < channelCount; ++i)
        addChannel(nullptr, -1);
}

NDWidget::~NDWidget()
{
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
    if (layout)
        layout->insertWidget(layout->count() - 1, m_infoPanel, 0, Qt::AlignVCenter);
}

// ---- Channels ----

bool NDWidget::setSite(ISite *site, int channel, int index)
{
    QMutexLocker lock(&m_channelLock);
    if (index >= m_channels.size())
        return false;
    for (int i = 0; i < m_channels.size(); ++i) {
        if (index == -1 || i == index) {
            m_channels[i]->site = site;
            m_channels[i]->channel = channel;
        }
    }
    if (m_bottomBar)
        setBottomText(OCScreenBottomMenu::Mode, QString());
    return true;
}

void NDWidget::addChannel(ISite *site, int channel)
{
    QMutexLocker lock(&m_channelLock);
    auto *c = new DISPLAY_CHANNEL;
    c->site = site;
    c->channel = channel;
    c->position = m_channels.size();
    {
        QMutexLocker pictures(&m_pictureLock);
        c->pictureIndex = m_pictures.size();
        m_pictures.append(QImage());
    }
    m_channels.append(c);
    m_channelCount = m_channels.size();
}

int NDWidget::removeChannel(ISite *site, int channel)
{
    QMutexLocker lock(&m_channelLock);
    for (int i = m_channels.size() - 1; i >= 0; --i) {
        if (m_channels[i]->site == site && m_channels[i]->channel == channel)
            delete m_channels.takeAt(i);
    }
    m_channelCount = m_channels.size();
    return m_channelCount;
}

void NDWidget::clearChannels()
{
    QMutexLocker lock(&m_channelLock);
    qDeleteAll(m_channels);
    m_channels.clear();
    m_channelCount = 0;
    QMutexLocker pictures(&m_pictureLock);
    m_pictures.clear();
}

void NDWidget::setChannelInfo(const CHANNEL_DB_ITEM &row, int index)
{
    if (index >= 0 && index < m_rows.size())
        m_rows[index] = row;
    else
        m_rows.append(row);
    setTopText(OCScreenMenu::ChannelTitle, QString::fromUtf8(row.name));
    placeSelectionGrid(selectionGridShown, QString::fromUtf8(row.select_area));
}

bool NDWidget::getChannelInfo(CHANNEL_DB_ITEM &out, int index)
{
    if (index < 0 || index >= m_rows.size())
        return false;
    out = m_rows[index];
    return true;
}

ISite *NDWidget::getSite(int index)
{
    QMutexLocker lock(&m_channelLock);
    return index >= 0 && index < m_channels.size() ? m_channels[index]->site : nullptr;
}

int NDWidget::getChannel(int index)
{
    QMutexLocker lock(&m_channelLock);
    return index >= 0 && index < m_channels.size() ? m_channels[index]->channel : -1;
}

// One side of the content: the sum along the layout's axis, else the largest.
// Two by two sums the pictures that share a row (widths: 0+1, 2+3) or a
// column (heights: 0+2, 1+3), as they are painted, and takes the larger.
int NDWidget::contentExtent(int DISPLAY_CHANNEL::*size, int summingLayout)
{
    QMutexLocker lock(&m_channelLock);
    if (m_layoutMode == 3) {
        if (m_channels.size() != 4)
            return 0;
        const int step = summingLayout == 1 ? 1 : 2;  // the partner in the same row or column
        const int first = m_channels[0]->*size + m_channels[step]->*size;
        const int second = m_channels[3 - step]->*size + m_channels[3]->*size;
        return std::max(first, second);
    }
    int largest = 0, sum = 0;
    for (const DISPLAY_CHANNEL *c : m_channels) {
        largest = std::max(largest, c->*size);
        sum += c->*size;
    }
    return m_layoutMode == summingLayout ? sum : largest;
}

int NDWidget::getContentWidth()
{
    return contentExtent(&DISPLAY_CHANNEL::sourceWidth, 1);
}

int NDWidget::getContentHeight()
{
    return contentExtent(&DISPLAY_CHANNEL::sourceHeight, 2);
}

bool NDWidget::getFrameDateTime(QDateTime &out, int index)
{
    int date = 0, time = 0;
    if (!getFrameDateAndTime(date, time, index) || date <= 19700100)
        return false;
    out = QDateTime(QDate(date / 10000, date / 100 % 100, date % 100),
                    QTime(time / 10000, time / 100 % 100, time % 100));
    return true;
}

bool NDWidget::getFrameDateAndTime(int &date, int &time, int index)
{
    QMutexLocker lock(&m_channelLock);
    if (index < 0 || index >= m_channels.size())
        return false;
    date = m_channels[index]->frameDate;
    time = m_channels[index]->frameTime;
    return true;
}

QImage NDWidget::picture(int index) const
{
    QMutexLocker lock(&m_pictureLock);
    if (index < 0 || index >= m_channels.size())
        return QImage();
    const int p = m_channels[index]->pictureIndex;
    return p >= 0 && p < m_pictures.size() ? m_pictures[p] : QImage();
}

// ---- Pictures ----

int NDWidget::pushVideo(PUSHVIDEO *video)
{
    if (!video)
        return -1;
    if (video->kind == 0) {
        const int index = pushImage(video->pixels, video->width, video->height, 0, video->site, video->channel,
                                    video->date, video->time, video->sourceWidth, video->sourceHeight);
        if (g_configuration.motionOn && index >= 0)
            updateMotionState(!video->motionList.isEmpty(), video->date, video->time);
        return index;
    }
    if (video->kind == 1 && m_layoutMode == 0 && !m_channels.isEmpty() && m_channels[0]->site == video->site
        && m_channels[0]->channel == video->channel && video->pixels && video->width > 0 && video->height > 0
        && video->width <= kMaxPictureSide && video->height <= kMaxPictureSide) {
        QMutexLocker lock(&m_pictureLock);
        m_overlayPicture = QImage(video->pixels, video->width, video->height, video->width * 4,
                                  QImage::Format_RGBA8888)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 4; ++i)
            m_overlayMargins[i] = video->overlayMargins[size_t(i)];
        return 0;
    }
    return -1;
}

int NDWidget::pushImage(const uchar *rgba, int width, int height, int, ISite *site, int channel, int date,
                        int time, int sourceWidth, int sourceHeight)
{
    if (m_acceptNextPicture)
        m_acceptNextPicture = false;
    else if (!m_noVideo && (m_suspended || m_popupMode))
        return -1;

    QMutexLocker lock(&m_channelLock);
    int index = -1;
    if (site == nullptr && channel == -1) {
        if (!m_channels.isEmpty())
            index = 0;
    } else {
        for (int i = 0; i < m_channels.size(); ++i)
            if (m_channels[i]->site == site && m_channels[i]->channel == channel)
                index = i;
        if (index >= 0)
            m_noVideo = false;
    }
    if (index < 0)
        return -1;
    DISPLAY_CHANNEL *c = m_channels[index];
    if (c->newPicture && !m_noVideo)
        return index;
    if (!rgba || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return -1;
    {
        QMutexLocker pictures(&m_pictureLock);
        if (c->pictureIndex >= 0 && c->pictureIndex < m_pictures.size())
            copyRgba(m_pictures[c->pictureIndex], rgba, width, height);
    }
    c->newPicture = true;
    c->frameDate = date;
    c->frameTime = time;
    c->frameMillisecond = 0;
    c->width = width;
    c->height = height;
    c->sourceWidth = sourceWidth;
    c->sourceHeight = sourceHeight;
    if (m_endOfData) {
        m_endOfData = false;
        emit signalEndOfData(this, false);
    }
    return index;
}

void NDWidget::tick()
{
    bool repaint = false;
    for (DISPLAY_CHANNEL *c : qAsConst(m_channels)) {
        if (c->newPicture) {
            c->newPicture = false;
            m_endOfData = false;
            if (m_logic.countPicture(c->frameTime) && !g_configuration.editionString().contains(QLatin1String("zv"))) {
                const QString event = getTopText(OCScreenMenu::Event);
                if (event.contains(tr("Motion")) || event.contains(tr("Sensor")))
                    setTopItemVisible(OCScreenMenu::Event, !isTopItemVisible(OCScreenMenu::Event));
            }
            repaint = true;
            continue;
        }
        switch (m_logic.noPictureTick(m_noVideo, isPlayback(), m_endOfData)) {
        case TileLogic::NoPictureText::Nothing:
            break;
        case TileLogic::NoPictureText::Quiet:
            repaint = true;
            break;
        case TileLogic::NoPictureText::NoData:
            setBottomText(OCScreenBottomMenu::Mode, tr("No Data"));
            repaint = true;
            break;
        case TileLogic::NoPictureText::Waiting:
            setBottomText(OCScreenBottomMenu::Mode, tr("Waiting for frames.."));
            repaint = true;
            break;
        }
    }
    if (repaint && !g_configuration.aiExAllDisplayOff) {
        m_logic.advancePulse();
        update();
    }
}

void NDWidget::setNoVideo(bool on)
{
    if (m_popupMode)
        return;
    if (on) {
        m_noVideo = true;
        setBottomText(OCScreenBottomMenu::DateTime, QString());
        setBottomText(OCScreenBottomMenu::Resolution, QString());
        if (isPlayback())
            setBottomText(OCScreenBottomMenu::Mode, tr("No Data"));
    }
    if (m_noVideo && !(m_suspended && !on)) {
        if (!m_blankPicture.isNull())
            pushImage(m_blankPicture.constBits(), m_blankPicture.width(), m_blankPicture.height(), 0, nullptr, -1,
                      0, 0, 0, 0);
        update();
    }
}

void NDWidget::updateMotionState(bool motion, int date, int time)
{
    const qint64 key = qint64(date % 1000000) * 1000000 + time;
    if (motion) {
        m_lastMotionKey = key;
        if (m_motionState)
            return;
        m_motionState = true;
        setTopText(OCScreenMenu::Event, tr("Motion"));
        setEventState(true);
        if (g_configuration.enableEventNotify)
            emit signalIDPEvent(motionEvent(0));
        return;
    }
    if (!m_motionState || key - m_lastMotionKey <= 2)
        return;
    m_motionState = false;
    m_lastMotionKey = key;
    setTopText(OCScreenMenu::Event, QString());
    setEventState(false);
    if (g_configuration.enableEventNotify)
        emit signalIDPEvent(motionEvent(1));
}

IDP_AI_DATA NDWidget::motionEvent(int type)
{
    IDP_AI_DATA data;
    data.type = type;
    if (ISite *site = getSite(0)) {
        if (const SITEINFO *info = site->getSiteInfo()) {
            data.siteKey = int(quint32(info->siteKey));
            data.siteNumber = info->siteNumber;
        }
    }
    data.siteName = getTopText(OCScreenMenu::SiteName).toStdString();
    data.channelTitle = getTopText(OCScreenMenu::ChannelTitle).toStdString();
    data.channel = getChannel(0);
    return data;
}

// ---- Painting ----

bool NDWidget::stretchPictures() const
{
    return (selectionGridShown || g_configuration.fillTheImage) && (!m_logic.maximized || m_layoutMode == 0);
}

QRect NDWidget::pictureRect(int index) const
{
    QMutexLocker lock(&m_pictureLock);
    if (index < 0 || index >= m_channels.size())
        return QRect();
    const int p = m_channels[index]->pictureIndex;
    if (p < 0 || p >= m_pictures.size())
        return QRect();
    const QRect cell = TileLogic::channelRect(m_layoutMode, m_channels.size(), index, rect());
    return TileLogic::fitPicture(m_pictures[p].size(), cell, stretchPictures());
}

void NDWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(Qt::black));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_logic.panX != 0 || m_logic.panY != 0)
        painter.translate(m_logic.panX, m_logic.panY);
    if (m_logic.scaleX != 1 || m_logic.scaleY != 1)
        painter.scale(m_logic.scaleX, m_logic.scaleY);
    {
        QMutexLocker lock(&m_pictureLock);
        const bool stretch = stretchPictures();
        for (int i = 0; i < m_channels.size(); ++i) {
            const int p = m_channels[i]->pictureIndex;
            if (p < 0 || p >= m_pictures.size() || m_pictures[p].isNull())
                continue;
            const QRect cell = TileLogic::channelRect(m_layoutMode, m_channels.size(), i, rect());
            const QRect target = TileLogic::fitPicture(m_pictures[p].size(), cell, stretch);
            if (target.size() == m_pictures[p].size())
                painter.drawImage(target.topLeft(), m_pictures[p]);
            else
                painter.drawImage(target, m_pictures[p]);
            if (!m_overlayPicture.isNull()) {
                const QRectF overlay(cell.left() + cell.width() * m_overlayMargins[0],
                                     cell.top() + cell.height() * m_overlayMargins[1],
                                     cell.width() * (1 - m_overlayMargins[0] - m_overlayMargins[2]),
                                     cell.height() * (1 - m_overlayMargins[1] - m_overlayMargins[3]));
                painter.setCompositionMode(QPainter::CompositionMode_Overlay);
                painter.drawImage(overlay, m_overlayPicture);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
    }
    painter.resetTransform();
    if (m_topBar) {
        m_topBar->paintBackground(&painter);
        m_topBar->paintTexts(&painter);
    }
    if (m_bottomBar) {
        m_bottomBar->paintBackground(&painter);
        m_bottomBar->paintTexts(&painter);
    }
    if (!m_bannerText.isEmpty()) {
        QFont font(QStringLiteral("Arial"), 50, QFont::Bold);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 0));
        painter.drawText(rect(), Qt::AlignCenter, m_bannerText);
    }
    QPen pen(m_borderColor, borderWidth(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect());
    if (m_eventState && g_configuration.enableeventalarm && !m_noVideo)
        paintEventHighlight(painter);
}

void NDWidget::paintEventHighlight(QPainter &painter)
{
    if (m_popupMode)
        return;
    if (m_eventStart.addSecs(g_configuration.eventalarmDuration) < QDateTime::currentDateTime()) {
        m_eventState = false;
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.setBrush(Qt::NoBrush);
    for (int off = 100; off <= 180; off += 10) {
        const int b = off + 70;
        const int c = std::abs(int(m_logic.pulse) % 128 - b / 2);
        int alpha = 255 - c * c / 4 - b;
        if (alpha <= 0)
            continue;
        alpha = std::min(255, alpha + 30);
        QColor colour;
        switch (g_configuration.eventalarmColor) {
        case 1: colour = QColor(255, off, off); break;
        case 2: colour = QColor(off, 255, 255); break;
        case 3: colour = QColor(255, 255, off); break;
        default: colour = QColor(off, 255, off); break;
        }
        colour.setAlpha(alpha);
        painter.setPen(QPen(colour, 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const QSizeF size = TileLogic::highlightSize(this->size(), 250 - b);
        if (size.isEmpty())
            continue;
        painter.drawRoundedRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), 10, 10);
    }
    painter.restore();
}

void NDWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_logic.setBaseSize(size());
    placeAreaEditor(areaEditorShown);
    placeSelectionGrid(selectionGridShown,
                       m_rows.isEmpty() ? QString() : QString::fromUtf8(m_rows[0].select_area));
    placeBottomBar();
    if (m_topBar)
        m_topBar->updateLayout();
    if (m_ptzPanel)
        m_ptzPanel->updateIconSize(QSize());
    if (m_playbackBar)
        m_playbackBar->setButtonIconSize(QSize(0, 0));
    if (isVisible())
        m_refreshTimer.start(1500);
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
    placeSelectionGrid(selectionGridShown,
                       m_rows.isEmpty() ? QString() : QString::fromUtf8(m_rows[0].select_area));
    emit signalEndOfResize(QPoint(-1, -1), this);
    setNoVideo(false);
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

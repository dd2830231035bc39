// The painter tile's channels and the pictures they take in: binding,
// intake with its gates, the render tick and the motion state.

#include "NDWidget.h"

#include "Configuration.h"
#include "DateHelpers.h"
#include "HoldPoints.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "TilePicture.h"

#include <QHash>

#include <algorithm>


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
    m_tickedPictures.clear();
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

DISPLAY_CHANNEL *NDWidget::channelRecord(int index)
{
    QMutexLocker lock(&m_channelLock);
    return index >= 0 && index < m_channels.size() ? m_channels[index] : nullptr;
}

void NDWidget::tellPainted(int index)
{
    ISite *site = nullptr;
    int channel = -1, date = 0, time = 0, millisecond = 0;
    {
        QMutexLocker lock(&m_channelLock);
        if (index < 0 || index >= m_channels.size())
            return;
        const DISPLAY_CHANNEL *c = m_channels[index];
        site = c->site;
        channel = c->channel;
        date = c->frameDate;
        time = c->frameTime;
        millisecond = c->frameMillisecond;
    }
    // A picture the surface painted before a tick took it: painted here.
    holdpoints::at(holdpoints::Point::Paint, channel, qint64(date) * 1000000000 + qint64(time) * 1000 + millisecond);
    if (site)
        site->notePictureOnScreen(channel, date, time, millisecond);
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
    out = toDateTime(date, time);
    return out.isValid();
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

QImage NDWidget::paintedPicture(int index) const
{
    QMutexLocker lock(&m_pictureLock);
    if (index < 0 || index >= m_channels.size())
        return QImage();
    const int p = m_channels[index]->pictureIndex;
    if (p >= 0 && p < m_tickedPictures.size())
        return m_tickedPictures[p];
    return p >= 0 && p < m_pictures.size() ? m_pictures[p] : QImage();
}

bool NDWidget::paintedDateAndTime(int index, int &date, int &time)
{
    int millisecond = 0;
    return paintedDateAndTime(index, date, time, millisecond);
}

bool NDWidget::paintedDateAndTime(int index, int &date, int &time, int &millisecond)
{
    QMutexLocker lock(&m_channelLock);
    if (index < 0 || index >= m_channels.size())
        return false;
    QMutexLocker pictures(&m_pictureLock);
    const bool ticked = !m_tickedPictures.isEmpty() && index < m_tickedTimes.size();
    const DISPLAY_CHANNEL *c = m_channels[index];
    date = ticked ? m_tickedTimes[index].date : c->frameDate;
    time = ticked ? m_tickedTimes[index].time : c->frameTime;
    millisecond = ticked ? m_tickedTimes[index].millisecond : c->frameMillisecond;
    return true;
}

bool NDWidget::pictureAwaitsTick(int index) const
{
    return index >= 0 && index < m_channels.size() && m_channels[index]->newPicture && !m_channels[index]->seenByTick;
}

// ---- Pictures ----

int NDWidget::pushVideo(PUSHVIDEO *video)
{
    if (!video)
        return -1;
    if (video->kind == 0) {
        const int index = pushImageAt(video->pixels, video->width, video->height, video->site, video->channel,
                                      video->date, video->time, video->millisecond, video->sourceWidth,
                                      video->sourceHeight);
        if (g_configuration.motionOn && index >= 0)
            updateMotionState(!video->motionList.isEmpty(), video->date, video->time);
        return index;
    }
    if (video->kind == 1 && m_layoutMode == 0 && !m_channels.isEmpty() && m_channels[0]->site == video->site
        && m_channels[0]->channel == video->channel && video->pixels && video->width > 0 && video->height > 0
        && video->width <= TileLogic::maxPictureSide && video->height <= TileLogic::maxPictureSide) {
        storeOverlay(*video);
        return 0;
    }
    return -1;
}

void NDWidget::storePicture(int index, const uchar *rgba, int width, int height)
{
    QMutexLocker pictures(&m_pictureLock);
    const int p = m_channels[index]->pictureIndex;
    if (p < 0 || p >= m_pictures.size())
        return;
    // The blank picture is shared by every tile, converted once.
    if (rgba == m_blankPicture.constBits() && !m_blankPicture.isNull()) {
        static QHash<qint64, QImage> converted;  // GUI thread only
        const qint64 key = qint64(quintptr(rgba));
        auto it = converted.find(key);
        if (it == converted.end())
            it = converted.insert(key, m_blankPicture.convertToFormat(QImage::Format_RGB32));
        m_pictures[p] = it.value();
        return;
    }
    // Converted already off the GUI thread: kept as it is, shared.
    if (const QImage *ready = convertedPicture(width, height)) {
        m_pictures[p] = *ready;
        return;
    }
    tilepicture::copyRgba(m_pictures[p], rgba, width, height);
}

const QImage *NDWidget::convertedPicture(int width, int height) const
{
    const QImage *ready = m_convertedPicture;
    return ready && ready->width() == width && ready->height() == height && ready->format() == tilepicture::kFormat
               ? ready
               : nullptr;
}

void NDWidget::storeOverlay(const PUSHVIDEO &video)
{
    QMutexLocker lock(&m_pictureLock);
    m_overlayPicture = QImage(video.pixels, video.width, video.height, video.width * 4, QImage::Format_RGBA8888)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 4; ++i)
        m_overlayMargins[i] = video.overlayMargins[size_t(i)];
}

bool NDWidget::takeNewPicture(DISPLAY_CHANNEL &channel)
{
    if (!channel.newPicture)
        return false;
    channel.newPicture = false;
    return true;
}

int NDWidget::pushImage(const uchar *rgba, int width, int height, int, ISite *site, int channel, int date,
                        int time, int sourceWidth, int sourceHeight)
{
    return pushImageAt(rgba, width, height, site, channel, date, time, 0, sourceWidth, sourceHeight);
}

int NDWidget::pushImageAt(const uchar *rgba, int width, int height, ISite *site, int channel, int date, int time,
                          int millisecond, int sourceWidth, int sourceHeight)
{
    if (m_acceptNextPicture) {
        m_acceptNextPicture = false;
    } else if (!m_noVideo && (m_suspended || m_popupMode)) {
        // Hidden, the tile goes on showing nothing new: its site need not
        // keep pictures for it to show (nor an export wait for them).
        if (m_suspended && site)
            site->notePictureOnScreen(channel, date, time, millisecond);
        return -1;
    }

    QMutexLocker lock(&m_channelLock);
    // A blank picture waiting for the tick never holds back the first real one.
    const bool replacesBlank = m_noVideo;
    const bool isBlank = site == nullptr && channel == -1;
    int index = -1;
    if (isBlank) {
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
    if ((!rgba && !convertedPicture(width, height)) || width <= 0 || height <= 0
        || width > TileLogic::maxPictureSide || height > TileLogic::maxPictureSide)
        return -1;
    // A blank starts a new place: what waited from the old one is not shown.
    if (isBlank)
        c->hasNext = false;
    // A newer picture of the channel takes the place of one still waiting
    // for the tick: the tile shows its site's latest picture. Kept are one
    // the tick already took (an OpenGL tile paints it later), the first
    // picture after the blank one (an opened or sought recording starts on
    // its own first picture), and any real one against the blank picture.
    if (c->newPicture && !replacesBlank && (c->seenByTick || c->firstAfterBlank || isBlank)) {
        // The newer one follows it: paused or stepping, no later picture
        // comes to take its place, and the tile would stay on the older one.
        if (!isBlank)
            keepNextPicture(*c, rgba, width, height, date, time, millisecond, sourceWidth, sourceHeight);
        return index;
    }
    c->hasNext = false;
    acceptPicture(index, rgba, width, height, date, time, millisecond, sourceWidth, sourceHeight,
                  replacesBlank && !isBlank);
    // The blank picture is no data: it leaves the end of data standing.
    if (m_endOfData && !isBlank) {
        m_endOfData = false;
        emit signalEndOfData(this, false);
    }
    return index;
}

void NDWidget::acceptPicture(int index, const uchar *rgba, int width, int height, int date, int time,
                             int millisecond, int sourceWidth, int sourceHeight, bool firstAfterBlank)
{
    DISPLAY_CHANNEL *c = m_channels[index];
    c->newPicture = true;
    c->seenByTick = false;
    c->firstAfterBlank = firstAfterBlank;
    c->frameDate = date;
    c->frameTime = time;
    c->frameMillisecond = millisecond;
    c->width = width;
    c->height = height;
    c->sourceWidth = sourceWidth;
    c->sourceHeight = sourceHeight;
    storePicture(index, rgba, width, height);
}

void NDWidget::keepNextPicture(DISPLAY_CHANNEL &c, const uchar *rgba, int width, int height, int date, int time,
                               int millisecond, int sourceWidth, int sourceHeight)
{
    if (const QImage *ready = convertedPicture(width, height))
        c.nextPicture = *ready;
    else
        tilepicture::copyRgba(c.nextPicture, rgba, width, height);
    c.hasNext = true;
    c.nextDate = date;
    c.nextTime = time;
    c.nextMillisecond = millisecond;
    c.nextWidth = width;
    c.nextHeight = height;
    c.nextSourceWidth = sourceWidth;
    c.nextSourceHeight = sourceHeight;
}

void NDWidget::takeNextPictures()
{
    QMutexLocker lock(&m_channelLock);
    for (int i = 0; i < m_channels.size(); ++i) {
        DISPLAY_CHANNEL *c = m_channels[i];
        if (c->newPicture || !c->hasNext)
            continue;
        c->hasNext = false;
        // Stored as a converted picture is (see convertedPicture).
        const QImage next = c->nextPicture;
        m_convertedPicture = &next;
        acceptPicture(i, nullptr, c->nextWidth, c->nextHeight, c->nextDate, c->nextTime, c->nextMillisecond,
                      c->nextSourceWidth, c->nextSourceHeight, false);
        m_convertedPicture = nullptr;
    }
}

void NDWidget::tick()
{
    // The first picture after the blank went to a paint that has not come
    // (a loaded machine): nothing takes its place before it is painted, or
    // half a second has gone.
    constexpr int kFirstPaintWaitTicks = 50;
    const bool holdFirst = m_firstAwaitingPaint > 0 && m_firstAwaitingPaint++ < kFirstPaintWaitTicks;
    if (!holdFirst)
        m_firstAwaitingPaint = 0;
    bool repaint = false;
    bool taken = false;
    bool firstTaken = false;
    const bool shown = isVisible();
    for (DISPLAY_CHANNEL *c : qAsConst(m_channels)) {
        // A tile not on screen yet (still being placed as a page opens)
        // paints nothing: the first picture after the blank waits for a tick
        // that a paint follows, and later ones queue behind it.
        if (c->newPicture && ((c->firstAfterBlank && !shown) || holdFirst))
            continue;
        if (takeNewPicture(*c)) {
            // Its site's stills and exports are of the picture the tile
            // shows, which the site handed on a moment ago; told also while
            // the tile is hidden, so the site keeps no pictures for it.
            // (Only the page's tiles tick, and their sites are live.)
            holdpoints::at(holdpoints::Point::Paint, c->channel,
                           qint64(c->frameDate) * 1000000000 + qint64(c->frameTime) * 1000 + c->frameMillisecond);
            if (c->site)
                c->site->notePictureOnScreen(c->channel, c->frameDate, c->frameTime, c->frameMillisecond);
            taken = true;
            firstTaken = firstTaken || c->firstAfterBlank;
            m_endOfData = false;
            if (m_logic.countPicture(c->frameTime) && !g_configuration.editionString().contains(QLatin1String("zv"))) {
                const QString event = getTopText(OCScreenMenu::Event);
                if (event.contains(tr("Motion")) || event.contains(tr("Sensor")))
                    setTopItemVisible(OCScreenMenu::Event, !isTopItemVisible(OCScreenMenu::Event));
            }
            repaint = true;
            continue;
        }
        repaint = noPictureStep() || repaint;
    }
    if (repaint)
        repaintAfterTick();
    // Kept only where a paint will come to show them.
    if (taken && shown && !g_configuration.aiExAllDisplayOff) {
        QMutexLocker pictures(&m_pictureLock);
        m_tickedPictures = m_pictures;
        m_tickedTimes.resize(m_channels.size());
        for (int i = 0; i < m_channels.size(); ++i)
            m_tickedTimes[i] = {m_channels[i]->frameDate, m_channels[i]->frameTime, m_channels[i]->frameMillisecond};
        m_tickedBlank = m_noVideo;
        if (firstTaken)
            m_firstAwaitingPaint = 1;
    }
    // After the copy: a picture that waited behind the one consumed is the
    // next tick's.
    takeNextPictures();
}

bool NDWidget::noPictureStep()
{
    // A paused or stepped recording sends no pictures: its last one is what it shows.
    int mode = PLAY_MODE_FORWARD;
    ISite *site = isPlayback() ? getSite(0) : nullptr;
    if (site)
        site->getPlayMode(&mode);
    const bool still = site
                       && (mode == PLAY_MODE_PAUSE || mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD);
    const TileLogic::NoPictureText shown = m_logic.noPictureTick(m_noVideo, isPlayback(), m_endOfData || still);
    // A notice says why there are no pictures: it stands while it lasts.
    const bool notice = noticeLasts();
    QString text;
    switch (shown) {
    case TileLogic::NoPictureText::Nothing:
    case TileLogic::NoPictureText::Quiet:
        return false;
    case TileLogic::NoPictureText::NoData:
        text = tr("No Data");
        break;
    case TileLogic::NoPictureText::Waiting:
        text = tr("Waiting for frames..");
        break;
    }
    // Repainted only for a change: a tile standing on its last picture
    // (past its data, paused) paints nothing.
    if (notice || getBottomText(OCScreenBottomMenu::Mode) == text)
        return false;
    setBottomText(OCScreenBottomMenu::Mode, text);
    return true;
}

void NDWidget::setNotice(const QString &text, int ms, const QString &name)
{
    if (text.isEmpty())
        m_noticeUntilMs = 0;
    else
        m_noticeUntilMs = ms < 0 ? -1 : m_logic.now() + ms;
    if (m_bottomBar)
        m_bottomBar->setNotice(text, name);
    update();
}

bool NDWidget::noticeLasts() const
{
    return m_noticeUntilMs < 0 || (m_noticeUntilMs > 0 && m_logic.now() < m_noticeUntilMs);
}

void NDWidget::repaintAfterTick()
{
    if (!g_configuration.aiExAllDisplayOff) {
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
        // Not over a notice: it says why there is no picture.
        if (isPlayback() && !noticeLasts())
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


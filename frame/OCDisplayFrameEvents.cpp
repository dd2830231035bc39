// Device events, metadata readings and AI records of the page. Only device
// sites produce events and metadata, and this player opens none, so of these
// paths only the tiles' motion reports (slotDPWidgetEvent) see real input;
// the rest is kept complete and safe for the fakes that exercise it. Log rows
// never carry the device password. GUI thread only.

#include "OCDisplayFrame.h"

#include "CDBManager.h"
#include "OCDisplayLayout.h"

#include "Configuration.h"
#include "DateHelpers.h"
#include "EventData.h"
#include "SiteInfo.h"
#include "TileWords.h"

#include <QMetaMethod>

#include <limits>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstring>

namespace {

// Live metadata. showDeviceEvent drops this kind, slotMetaDataDBSave stores no other, and
// slotMetaDataWidgetInfo keeps it away from playback tiles.
constexpr int kMetadataEvent = 3;
constexpr int kPlaybackMetadataEvent = 4;
constexpr int kTileReportEvent = 5;
constexpr int kSourceTileReport = 2;

// N comes from the field itself, so at most N - 1 bytes are copied and the closing zero fits: a
// 20-byte text in a 16-byte field leaves 15 bytes and the zero. An empty text leaves just the
// zero.
template <size_t N>
void copyText(char (&field)[N], const std::string &text)
{
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The text becomes UTF-8 first, so the limit counts bytes, and a letter outside ASCII uses two or
// more of them.
template <size_t N>
void copyText(char (&field)[N], const QString &text)
{
    copyText(field, text.toUtf8().toStdString());
}

// The event code a tile's analysis report gives.
int codeOfReport(int type)
{
    // The codes don't follow from 56 + type: 5 and 6 share 61, and 7 and 8 give 65 and 62. An
    // unlisted type gives -1, which slotDPWidgetEvent still passes on in its event.
    switch (type) {
    case 0: return 56;
    case 1: return 57;
    case 2: return 58;
    case 3: return 59;
    case 4: return 60;
    case 5:
    case 6: return 61;
    case 7: return 65;
    case 8: return 62;
    default: return -1;
    }
}

// yyyymmdd and hhmmss of a moment.
void stampOf(const QDateTime &at, int &date, int &time)
{
    date = toDateInt(at.date());
    // 14:05:09 gives 140509 and 00:05:09 gives 509, as a number has no leading zeros.
    time = at.time().hour() * 10000 + at.time().minute() * 100 + at.time().second();
}

QString homeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

bool oneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

// Finds the live and playback tiles of the event's site and channel, then sets their event state,
// their texts and the layout's alarms and captions. Nothing here frees the event.
void OCDisplayFrame::showDeviceEvent(EVENTDATA *event)
{
    if (!event || event->kind == kMetadataEvent)
        return;
    // Held to the end, because the tile lists collected below are used long after the walk over
    // widgetList.
    QMutexLocker lock(&widgetMutex);
    const quint64 key = event->siteKey;
    const int channel = event->channel;
    // The first tile whose first site is live and has the event's key decides. It stays null when
    // no tile matches, hence the test before the channel state is read.
    ISite *live = nullptr;
    for (IDPWidget *tile : qAsConst(widgetList)) {
        ISite *site = tile->getSite(0);
        const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
        if (info && info->siteKey == key && info->siteKind == SITE_KIND_LIVE) {
            live = site;
            break;
        }
    }
    const QList<IDPWidget *> liveTiles = widgetsShowing(live, channel, 0);
    ISite *playback = findSite(key, 1);
    const QList<IDPWidget *> playbackTiles = widgetsShowing(playback, channel, 1);
    const int code = event->eventCode;
    // Each of these codes has its counterpart one higher in the second list, as 0 and 1 or 29 and
    // 30. A code in neither list leaves the event state as it was.
    const bool on = oneOf(code, {0, 2, 4, 9, 11, 17, 29});
    if (on || oneOf(code, {1, 3, 5, 10, 12, 18, 30}))
        for (IDPWidget *tile : liveTiles)
            tile->setEventState(on);
    // An event of kind 0 or below changes only the event state and sets no texts or captions.
    if (event->kind <= 0)
        return;
    // Rings and captions only for the maximised tile's own channel, if any.
    bool effects = true;
    if (maximizedWidget) {
        ISite *shown = maximizedWidget->getSite(0);
        if (!shown || !shown->getSiteInfo())
            return;
        // With channel 2 maximised, an event on channel 5 of the same site still writes its words
        // on the tiles of channel 5, but shows no alarm or caption in the layout.
        effects = shown->getSiteInfo()->siteKey == key && maximizedWidget->getChannel(0) == channel;
    }
    auto topText = [&liveTiles](int item, const QString &text) {
        for (IDPWidget *tile : liveTiles)
            tile->setTopText(item, text);
    };
    auto bottomText = [&liveTiles](const QString &text) {
        for (IDPWidget *tile : liveTiles)
            tile->setBottomText(0, text);
    };
    // The order must match codes 86 to 91: code 88 gives index 2, "[S]".
    static const char *const modes[] = {"[C]", "[M]", "[S]", "[C+M]", "[C+S]", "[M+S]"};
    switch (code) {
    case 0: topText(2, tr("Motion")); break;
    case 2: topText(2, tr("Sensor")); break;
    case 9: topText(2, tr("Panic!")); break;
    // An empty text takes away the words that codes 0, 2 and 9 put in the same place.
    case 1:
    case 3:
    case 10: topText(2, QString()); break;
    case 7:
        bottomText(tilewords::text(tilewords::VideoIn));
        if (effects)
            displayLayout->showEventAlarm(key, channel, false);
        break;
    case 8:
        bottomText(tilewords::text(tilewords::VideoLoss));
        if (effects)
            displayLayout->showCaption(key, channel, tilewords::text(tilewords::VideoLoss), false);
        break;
    case 82:
    case 85:
        if (effects)
            displayLayout->showCaption(key, channel, tilewords::text(tilewords::NoData), true);
        for (IDPWidget *tile : playbackTiles)
            tile->setEndOfData(true);
        // The channel is on its second stream, so this longer caption follows the plain one for
        // the same channel.
        if (effects && playback && playback->getChannelStream(channel) == 2)
            displayLayout->showCaption(key, channel, tr("No Data") + QStringLiteral("\r\n") + tr("(2nd Stream)"), true);
        break;
    case 86:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91: topText(3, QString::fromLatin1(modes[code - 86])); break;
    default: bottomText(tilewords::text(tilewords::NoChannel)); break;
    }
    // The masks below have 64 bits, and a shift by a negative number or by 64 and more is
    // undefined.
    if (channel < 0 || channel > 63)
        return;
    // The shift binds before the &, so for channel 5 a mask of 0x20 gives 1. This runs after the
    // switch, so the protected-mode words replace a bottom text set there.
    quint64 mask = 0;
    if (live && live->getChannelState(0, &mask) && (mask >> channel & 1))
        bottomText(tilewords::text(tilewords::ProtectedMode));
    // Cleared so that no bit of the live answer is left for the playback test.
    mask = 0;
    if (playback && playback->getChannelState(2, &mask) && (mask >> channel & 1))
        for (IDPWidget *tile : playbackTiles)
            tile->setBottomText(0, tilewords::text(tilewords::ProtectedMode));
}

// Hands each item of the reading to each tile that matches by MAC address, channel and kind. The
// addresses are compared in lower case on both sides, so their spelling may differ.
void OCDisplayFrame::slotMetaDataWidgetInfo(EVENTDATA *data)
{
    if (!data)
        return;
    QMutexLocker lock(&widgetMutex);
    const QString mac = QString::fromStdString(data->mac).toLower();
    for (const XML_EVENT_ITEM &item : qAsConst(data->metadata.items)) {
        for (IDPWidget *tile : qAsConst(widgetList)) {
            ISite *site = tile->getSite(0);
            if (!site || !site->getSiteInfo())
                continue;
            // Kind 3 goes to live tiles and kind 4 to playback tiles; another kind passes for
            // both.
            if ((data->kind == kMetadataEvent && tile->isPlayback())
                || (data->kind == kPlaybackMetadataEvent && !tile->isPlayback()))
                continue;
            // Channel -1 addresses every channel of the device; otherwise the tile's first channel
            // must be the same.
            if (site->getSiteInfo()->mac.toLower() != mac
                || (data->channel != -1 && tile->getChannel(0) != data->channel))
                continue;
            LIVESTREAM_INFO info;
            info.value = 1000;
            // One 64-bit number carries both: the date in its low half, the time in its high half.
            info.date = int(data->eventDateTime & 0xffffffff);
            info.time = int(data->eventDateTime >> 32);
            // The code picks info.kind and the fields filled in. With another code the tile still
            // gets the record, with only value, date and time set here.
            switch (data->eventCode) {
            case 51:
                info.kind = 3;
                info.plate = item.plate;
                info.plateType = item.plateType;
                break;
            case 92:
                info.kind = 4;
                info.averageTemperature = item.thermalAvg;
                info.maximumTemperature = item.thermalMax;
                info.minimumTemperature = item.thermalMin;
                break;
            case 93:
                info.kind = 5;
                info.environmentSensorId = float(item.envSensorId);
                info.temperature = item.temperature;
                info.humidity = item.humidity;
                info.tvoc = item.tvoc;
                info.co2 = item.co2;
                info.pm25 = item.pm25;
                info.pm10 = item.pm10;
                break;
            case 94:
                info.kind = 6;
                // Six decimals in fixed notation, so 37.5 becomes "37.500000".
                info.latitude = QString::number(double(item.latitude), 'f', 6).toStdString();
                info.longitude = QString::number(double(item.longitude), 'f', 6).toStdString();
                break;
            default:
                break;
            }
            tile->showLiveStreamInfo(&info);
        }
    }
}

void OCDisplayFrame::slotMetaDataDBSave(EVENTDATA *data)
{
    // Tested before the second is claimed below, so a reading that is switched off, empty or of
    // another kind doesn't block the next one.
    if (!g_configuration.enableLiveMetaData || !data || data->kind != kMetadataEvent
        || data->metadata.items.isEmpty())
        return;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(now());
    // Taken once, so all items of one event are stored with the same date and time.
    int date = 0, time = 0;
    stampOf(at, date, time);
    // At most one event a second.
    if (time == lastMetaSaveTime)
        return;
    // Set before the loop: the limit counts events, and an event with several items still writes a
    // row for each one accepted below.
    lastMetaSaveTime = time;
    for (const XML_EVENT_ITEM &item : qAsConst(data->metadata.items)) {
        META_DB_LOG_ITEM row;
        row.log_date = date;
        row.log_time = time;
        copyText(row.site_ip, data->siteAddress);
        copyText(row.site_name, data->metadata.siteName);
        row.site_port = data->metadata.port;
        row.site_totalcam = data->metadata.cameraCount;
        row.site_channel = data->channel;
        copyText(row.site_userId, data->userId);
        copyText(row.site_mac, data->mac);
        // The password stays empty: a log row is no place for it.
        row.region_id = item.regionId;
        row.thm_type = item.thermalType;
        row.thm_status = item.thermalStatus;
        row.thm_value = item.thermalValue;
        row.thm_avg = item.thermalAvg;
        row.thm_min = item.thermalMin;
        row.thm_max = item.thermalMax;
        row.env_id = item.envSensorId;
        row.temperature = item.temperature;
        row.humidity = item.humidity;
        row.tvoc = item.tvoc;
        row.co2 = item.co2;
        row.pm2 = item.pm25;
        row.pm10 = item.pm10;
        row.gps_valid = item.gpsFlag;
        row.gps_lat = item.latitude;
        row.gps_lng = item.longitude;
        row.gps_spd = item.gpsSpeed;
        copyText(row.gps_time, item.gpsText);
        row.gps_sate_cnt = item.satelliteCount;
        const int code = data->eventCode;
        // Only thermal, sensor and position readings have a table, and a position counts only with
        // its flag at 1.
        if (code != 92 && code != 93 && !(code == 94 && item.gpsFlag == 1))
            continue;
        // Must come before the insert, and takes its day from the same moment as the row, so the
        // two agree around midnight.
        metaLogManager.reopenIfStale(homeFolder(), at.date());
        if (code == 92)
            metaLogManager.insertThermal(row);
        else if (code == 93)
            metaLogManager.insertEnvSensor(row);
        else
            metaLogManager.insertGps(row);
        // Only a position that passed the flag test gets here, so a reading without one leaves the
        // stored places alone.
        if (code == 94)
            placeSiteChannels(data->siteKey, item.latitude, item.longitude);
    }
}

void OCDisplayFrame::placeSiteChannels(quint64 siteKey, double latitude, double longitude)
{
    SITE_DB_ITEM site;
    CDBManager *db = siteDatabase();
    // The database takes a signed key. A larger one would turn negative in the cast, so it is
    // refused before the lookup.
    if (!db || siteKey > quint64(std::numeric_limits<qint64>::max()) || !db->selectSite(qint64(siteKey), site))
        return;
    // A moving device: every channel of it is where the reading says.
    for (CHANNEL_DB_ITEM *channel : site.channels) {
        if (!channel)
            continue;
        // Only the two coordinates change; the other fields go back as selectSite filled them in.
        channel->channel_lat = latitude;
        channel->channel_lng = longitude;
        db->updateChannel(*channel);
    }
}

// Frees and logs a type 2 record, then turns a record of whatever type into an event for the
// listeners of signalSendEvent, provided its site is known.
void OCDisplayFrame::slotDPWidgetEvent(IDP_AI_DATA data)
{
    if (data.type == 2) {
        // The record's data block is the receiver's.
        delete[] static_cast<quint8 *>(data.data);
        // writeDB_AiData gets a copy of the record, which must not carry a pointer to the freed
        // block.
        data.data = nullptr;
        if (g_configuration.enableLiveMetaData)
            writeDB_AiData(data);
    }
    // Going through 32 unsigned bits keeps a negative key from spreading its sign: -1 becomes
    // 4294967295 and not a number with all 64 bits set.
    ISite *site = findSite(quint64(quint32(data.siteKey)), 3);
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    // Tested before the event is allocated, since without a listener nobody would take it over and
    // free it.
    if (!info || !isSignalConnected(QMetaMethod::fromSignal(&OCDisplayFrame::signalSendEvent)))
        return;
    // The receiver of the signal owns it from the emit on; no pointer is kept here.
    auto *event = new EVENTDATA;
    event->kind = kTileReportEvent;
    event->eventCode = codeOfReport(data.type);
    event->source = kSourceTileReport;
    event->siteAddress = info->siteAddress.toStdString();
    event->siteName = info->siteName.toStdString();
    event->sitePort = info->port;
    event->mac = info->mac.toStdString();
    event->userId = info->userId.toStdString();
    event->siteKey = info->siteKey;
    event->channel = data.channel;
    event->label = data.label;
    event->objectId = data.objectId;
    emit signalSendEvent(event);
}

// Adds the site's details to the detection and stores it as one row. A site that is not found
// writes nothing.
void OCDisplayFrame::writeDB_AiData(IDP_AI_DATA data)
{
    ISite *site = findSite(quint64(quint32(data.siteKey)), 3);
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (!info)
        return;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(now());
    META_DB_LOG_ITEM row;
    // The moment of saving, not one taken from the record.
    stampOf(at, row.log_date, row.log_time);
    copyText(row.site_ip, info->siteAddress);
    copyText(row.site_name, info->siteName);
    row.site_port = info->port;
    row.site_web_port = info->webPort;
    copyText(row.site_userId, info->userId);
    // The password stays empty: a log row is no place for it.
    row.site_totalcam = info->cameraCount;
    copyText(row.site_mac, info->mac);
    copyText(row.site_guid, info->guid);
    row.site_channel = data.channel;
    row.det_object_id = data.objectId;
    row.det_track_id = data.trackId;
    row.det_prob = data.probability;
    row.det_box_x = data.boxX;
    row.det_box_y = data.boxY;
    row.det_box_w = data.boxW;
    row.det_box_h = data.boxH;
    aiLogManager.reopenIfStale(homeFolder(), at.date());
    aiLogManager.insertSmartDetection(row);
}

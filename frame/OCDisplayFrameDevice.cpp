// Device-site reports: the callbacks a device site fires on its own threads,
// its status and channel errors as tile texts, and the reconnection of sites
// that lost their connection. File sites fire none of these but the status
// callback, whose file codes OCDisplayFrame.cpp handles.

#include "OCDisplayFrame.h"

#include "DBRecords.h"
#include "Configuration.h"
#include "EventData.h"
#include "SiteRecords.h"
#include "SourceRecords.h"
#include "TileWords.h"

#include <QMutexLocker>
#include <QPointer>

#include <memory>

namespace {

// Reports that arrive on site threads become page work here: a lost connection turns into an entry
// in reconnectList, a record into a heap copy, and a signal announces either. Channel-error, event
// and record-table copies go with their queued call, while date lists and thumbnails stay in
// recDateInfoList and snapShotList until a release call names them. On the GUI side, the slots
// that walk widgetList hold widgetMutex while they do. slotReconnect replaces each lost site with
// a fresh one in two passes, rebinding tiles first and opening sites last. Each pending list has
// its own mutex, held just for the list work.
constexpr int kSourceKindDevice = 1;
constexpr int kStatusReopenP2P = 13;
constexpr int kSubCodeQuiet = 15;
// A producer's entry count beyond this is not a month of dates: refused.
constexpr int kMostRecDateEntries = 65536;
// Thumbnails above this are not taken from a device.
constexpr int kMostSnapshotBytes = 64 * 1024 * 1024;

// Codes 6 to 9 are left out because deviceStatus signals those as errors even with reconnection
// on. So with it enabled, code 5 queues the site while code 7 reports it, and no code does both.
bool needsReconnect(int code)
{
    return (code >= 1 && code <= 5) || code == 10 || code == 12;
}

// Runs `job` on the page's thread unless the page went meanwhile.
template <typename Job>
void onGuiThread(OCDisplayFrame *page, Job job)
{
    // The guard is tested when the queued call runs, not when it is posted. The site thread
    // returns at once, and the job, with whatever it captured, lives on inside the queued call.
    QPointer<OCDisplayFrame> self(page);
    QMetaObject::invokeMethod(
        page,
        [self, job] {
            if (self)
                job(self.data());
        },
        Qt::QueuedConnection);
}

// Gives widgetsShowing the kind number it is called with in slotChannelError. A site without a
// record, or of a kind not listed, gets 4 rather than passing for a live site's 0.
int lookupKind(ISite *site)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (!info)
        return 4;
    switch (info->siteKind) {
    case SITE_KIND_LIVE: return 0;
    case SITE_KIND_DEVICE_PLAYBACK: return 1;
    case SITE_KIND_FILE: return 2;
    default: return 4;
    }
}

} // namespace

// ---- Status (site threads) ----

void OCDisplayFrame::deviceStatus(quint64 siteKey, quint64 channelMask, int code, const char *text, int sourceKind,
                                  quint64 owner)
{
    // Decoded into a QString of its own before anything is signalled, so no receiver depends on
    // the caller's buffer. A null text becomes an empty message.
    const QString message = text ? QString::fromLocal8Bit(text) : QString();
    if (sourceKind != kSourceKindDevice) {
        emit signalNetworkError(siteKey, code, message);
        return;
    }
    // With reconnection on, codes such as 1 to 5 raise no error, since the site is about to be
    // replaced. With it off, each device code is signalled.
    if (!g_configuration.enableReconnect || (code >= 6 && code <= 9))
        emit signalNetworkError(siteKey, code, message);
    // A site closed for its error is not brought back.
    if (needsReconnect(code) && g_configuration.enableReconnect && !closing) {
        // The owner value is the site's address. It is just compared and stored here;
        // slotReconnect looks it up in liveSites before using it, as the site may be gone by then.
        ISite *site = reinterpret_cast<ISite *>(owner);
        const int key = int(siteKey & 0xffffffffu);
        bool queued = false;
        {
            QMutexLocker lock(&reconnectMutex);
            // One entry per site is enough, matched by address or by key. A site that reports code
            // 1 and then code 3 is queued once, and the second report sends no start signal, so it
            // does not push the timer back.
            for (const RECONNECT_ITEM *item : qAsConst(reconnectList))
                if (item->site == site || item->siteKey == key)
                    queued = true;
            if (!queued) {
                auto *item = new RECONNECT_ITEM;
                item->siteKey = key;
                item->site = site;
                reconnectList << item;
            }
        }
        if (!queued)
            emit signalReconnectStart();
    } else if (code == kStatusReopenP2P) {
        // For this code the mask argument is passed on as a plain channel number.
        // slotReopenP2PChannel takes 0 to 63 and builds the bit itself.
        emit signalReopenP2PChannel(owner, int(channelMask));
    }
}

// ---- Device callbacks (site threads) ----

void OCDisplayFrame::callbackCalendar(quint64 siteKey)
{
    emit signalReceiveCalendar(siteKey);
}

void OCDisplayFrame::callbackChannelError(CHANNEL_ERROR *error)
{
    if (!error)
        return;
    // The producer's record lives only during the call: the GUI thread gets a copy.
    auto copy = std::make_shared<CHANNEL_ERROR>(*error);
    // The pointer is good only while the emit runs: the copy dies with the job. A receiver that
    // wants the record later must copy it, and a queued connection would get a dead pointer.
    onGuiThread(this, [copy](OCDisplayFrame *page) { emit page->signalChannelError(copy.get()); });
}

void OCDisplayFrame::callbackEvent(EVENTDATA *event)
{
    if (!event)
        return;
    // Both receivers read the copy in turn; it goes after the last.
    auto copy = std::make_shared<EVENTDATA>(*event);
    onGuiThread(this, [copy](OCDisplayFrame *page) { emit page->signalArriveEvent(copy.get()); });
}

void OCDisplayFrame::callbackRecordInfo(RECORDTABLEINFO *info)
{
    if (!info)
        return;
    auto copy = std::make_shared<RECORDTABLEINFO>(*info);
    // Same lifetime as the event copy: freed with the job, so no release call exists for it.
    onGuiThread(this, [copy](OCDisplayFrame *page) { emit page->singalArriveRecordInfo(copy.get()); });
}

// The copy belongs to recDateInfoList until releaseRecDateInfo is called with this pointer or with
// null. The entries array is copied separately, because copying the pointer would leave the record
// tied to the producer's memory.
void OCDisplayFrame::callbackRecDateInfo(RECDATEINFO *info)
{
    if (!info)
        return;
    const int count = info->values[4];
    auto *copy = new RECDATEINFO;
    copy->userData = info->userData;
    copy->siteKey = info->siteKey;
    copy->values = info->values;
    // A count that names no real list is taken as none.
    if (info->entries && count > 0 && count <= kMostRecDateEntries) {
        copy->entries = new quint16[size_t(count)];
        std::copy(info->entries, info->entries + count, copy->entries);
    } else {
        // values was copied whole, so a refused count must be cleared. A count of 70000 exceeds
        // the limit of 65536: the copy then says 0, and a loop up to values[4] reads no entry.
        copy->values[4] = 0;
    }
    {
        // Listed before it is announced, so a receiver that releases the record finds it in the
        // list.
        QMutexLocker lock(&recDateInfoMutex);
        recDateInfoList << copy;
    }
    emit singalArriveRecDateInfo(copy);
    emit signalDestroyRecDateInfoSession(copy->siteKey, copy->userData);
}

// A missing or oversized picture does not stop the report: the record is still listed and
// announced, only without copied bytes. A length of exactly 67108864 is accepted, one byte more is
// not. The copy is owned by snapShotList until releaseSnapShot.
void OCDisplayFrame::callbackSnapShot(SNAPSHOT *snapShot)
{
    if (!snapShot)
        return;
    auto *copy = new SNAPSHOT;
    copy->userData = snapShot->userData;
    copy->siteKey = snapShot->siteKey;
    copy->values = snapShot->values;
    if (snapShot->bytes && snapShot->length > 0 && snapShot->length <= kMostSnapshotBytes) {
        copy->bytes = new quint8[size_t(snapShot->length)];
        copy->length = snapShot->length;
        std::copy(snapShot->bytes, snapShot->bytes + snapShot->length, copy->bytes);
    }
    {
        QMutexLocker lock(&snapShotMutex);
        snapShotList << copy;
    }
    emit singalArriveSnapShot(copy);
    emit signalDestroyThumbSession(copy->siteKey, copy->userData);
}

namespace {

// A null pointer frees every record in the list; any other frees that one entry. The pointer is
// looked up by address and not read unless the list holds it, so an unknown one is ignored.
// freeParts must run before the delete, as it reads the record to find its array.
template <typename Record, typename FreeParts>
void releaseFrom(QList<Record *> &list, QRecursiveMutex &mutex, Record *one, FreeParts freeParts)
{
    QMutexLocker lock(&mutex);
    if (!one) {
        for (Record *r : qAsConst(list)) {
            freeParts(r);
            delete r;
        }
        list.clear();
        return;
    }
    const int at = list.lastIndexOf(one);
    if (at < 0)
        return;
    list.removeAt(at);
    freeParts(one);
    delete one;
}

} // namespace

void OCDisplayFrame::releaseRecDateInfo(RECDATEINFO *info)
{
    releaseFrom(recDateInfoList, recDateInfoMutex, info, [](RECDATEINFO *r) { delete[] r->entries; });
}

void OCDisplayFrame::releaseSnapShot(SNAPSHOT *snapShot)
{
    releaseFrom(snapShotList, snapShotMutex, snapShot, [](SNAPSHOT *r) { delete[] r->bytes; });
}

// Entries that slotReconnect has already taken out for its pass are no longer counted.
int OCDisplayFrame::reconnectCount() const
{
    QMutexLocker lock(&reconnectMutex);
    return reconnectList.size();
}

int OCDisplayFrame::recDateInfoCount() const
{
    QMutexLocker lock(&recDateInfoMutex);
    return recDateInfoList.size();
}

// ---- Status on the GUI thread ----

void OCDisplayFrame::slotChannelError(CHANNEL_ERROR *error)
{
    // Types 2 to 11 reach the switch below, where 11 is the one left for the default text.
    if (!error || error->type < 2 || error->type > 11)
        return;
    if (error->type == 10 && error->subCode == kSubCodeQuiet)
        return;
    ISite *site = findSite(error->siteKey, error->playback > 0 ? 1 : 0);
    if (!site)
        return;
    // The unsigned cast keeps negative codes to eight digits: -1 gives 0xFFFFFFFF, and 26 gives
    // 0x1A.
    const QString code = QStringLiteral("0x") + QString::number(quint32(error->code), 16).toUpper().right(8);
    // Tile words: a tile puts them in a new language itself.
    QString text;
    switch (error->type) {
    case 2: text = tilewords::text(tilewords::NoChannel); break;
    case 3: text = tilewords::text(tilewords::NoRecord); break;
    case 4: text = tilewords::text(tilewords::VideoLoss); break;
    case 5: text = tilewords::text(tilewords::MaxChannels); break;
    case 6: text = tilewords::text(tilewords::NoData); break;
    case 7: text = tilewords::text(tilewords::BadFile); break;
    case 8: text = tilewords::text(tilewords::NoDirectory); break;
    case 9: text = tilewords::text(tilewords::NoData); break;
    case 10: text = tilewords::text(tilewords::ChannelControlError, code); break;
    default: text = tilewords::text(tilewords::UnknownError, code); break;
    }
    for (IDPWidget *tile : widgetsShowing(site, error->channel, lookupKind(site))) {
        tile->setBottomText(0, text);
        tile->setBottomText(4, QString());
        tile->setNoVideo(true);
    }
}

void OCDisplayFrame::slotNetworkError(qulonglong key, int code, QString msg)
{
    // The device's own message is shown as it came.
    QString text = msg;
    // Codes 6, 7 and 8 replace the message with tile words; any other code, 9 included, keeps it.
    if (code == 6)
        text = tilewords::text(tilewords::PasswordIncorrect);
    else if (code == 7)
        text = tilewords::text(tilewords::NoPermission);
    else if (code == 8)
        text = tilewords::text(tilewords::UserCountExceeded);
    QMutexLocker lock(&widgetMutex);
    // Every device site with the key goes once; a file site is never closed
    // by a device's report.
    QList<ISite *> gone;
    // Sites are collected first and released afterwards, so one shown by four tiles is released
    // once and not while this loop still asks tiles for their sites.
    for (IDPWidget *tile : qAsConst(widgetList)) {
        ISite *site = tile->getSite(0);
        const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
        if (!info || info->siteKey != key || info->siteKind == SITE_KIND_FILE || !liveSites.contains(site))
            continue;
        if (!gone.contains(site))
            gone << site;
    }
    for (ISite *site : qAsConst(gone)) {
        // Gathered before releaseSite, which unbinds the entries: afterwards getSite would no
        // longer lead to these tiles. Every entry of a tile is looked at, not just the first.
        QList<IDPWidget *> shown;
        for (IDPWidget *tile : qAsConst(widgetList))
            for (int i = 0; i < tile->getChannelCount(); ++i)
                if (tile->getSite(i) == site && !shown.contains(tile))
                    shown << tile;
        releaseSite(site);  // unbinds every entry and drops its reconnect entries
        for (IDPWidget *tile : qAsConst(shown)) {
            tile->setSite(nullptr, 0, -1);
            tile->setBottomText(0, text);
        }
    }
}

void OCDisplayFrame::slotReconnectStart()
{
    // Each newly queued site restarts the wait, so losses close together share one pass. One at 0
    // ms and another at 400 ms are both handled at about 1400 ms.
    reconnectTimer.stop();
    reconnectTimer.start(1000);
}

// A null site drops every entry. The walk goes backwards because takeAt moves the later entries
// down one place.
void OCDisplayFrame::dropReconnectEntries(ISite *site)
{
    QMutexLocker lock(&reconnectMutex);
    for (int i = reconnectList.size() - 1; i >= 0; --i) {
        if (site && reconnectList[i]->site != site)
            continue;
        delete reconnectList.takeAt(i);
    }
}

void OCDisplayFrame::slotReconnect()
{
    // One pass per start: the timer runs again only when a new entry is queued.
    reconnectTimer.stop();
    // The entries are taken out first: stopping a site joins its threads,
    // which may be waiting for reconnectMutex in the status callback.
    QList<RECONNECT_ITEM *> items;
    {
        QMutexLocker reconnectLock(&reconnectMutex);
        items.swap(reconnectList);
    }
    QMutexLocker widgetLock(&widgetMutex);
    for (RECONNECT_ITEM *item : qAsConst(items)) {
        // Only a site this page made and still holds is touched.
        ISite *old = item->site;
        if (!old || !liveSites.contains(old) || !old->getSiteInfo()) {
            item->site = nullptr;
            continue;
        }
        SITE_DB_ITEM row;
        if (item->siteKey < 0 || !readDbSite(qulonglong(item->siteKey), row)) {
            item->siteKey = -1;
            continue;
        }
        ISite *fresh = nullptr;
        // A stored kind of 0 is created as kind 1. Up to this point the old site is untouched, so
        // a missing row or a failed creation leaves its tiles as they were.
        if (!createSiteForKind(&fresh, row.kind == 0 ? 1 : row.kind) || !fresh)
            continue;
        // Copied before the old site is released; the second loop opens the new site with it.
        item->siteInfo = *old->getSiteInfo();
        // Every entry showing the old site moves to the new one.
        QList<QPair<IDPWidget *, int>> rebound;
        for (IDPWidget *tile : qAsConst(widgetList))
            for (int i = 0; i < tile->getChannelCount(); ++i)
                if (tile->getSite(i) == old)
                    rebound << qMakePair(tile, i);
        // Channel numbers have to be read now, because releaseSite unbinds the entries that hold
        // them.
        QList<int> channels;
        for (const auto &entry : qAsConst(rebound))
            channels << entry.first->getChannel(entry.second);
        releaseSite(old);
        addLiveSite(fresh);
        item->site = fresh;
        item->reopened = true;
        for (int k = 0; k < rebound.size(); ++k) {
            IDPWidget *tile = rebound[k].first;
            const int channel = channels[k];
            tile->setSite(fresh, channel, rebound[k].second);
            tile->setBottomText(0, tilewords::text(tilewords::TryReconnecting));
            const QRect r = tile->getTileGeometry();
            fresh->setChannelDisplaySize(1, channel, r.width(), r.height());
            tile->setNoVideo(true);
        }
        // No tile showed the old site, so the new one has no use: it is taken off liveSites and
        // destroyed unopened, and the second loop only frees the entry.
        if (rebound.isEmpty()) {
            liveSites.removeAll(fresh);
            destroySite(&fresh);
            item->site = nullptr;
            item->reopened = false;
        }
    }
    // Every entry taken is worked off in this pass.
    for (RECONNECT_ITEM *item : qAsConst(items)) {
        // Opening comes after all entries are rebound, so each site already has its tiles and
        // display sizes. Skipped entries come here just to be deleted.
        if (item->reopened && item->site) {
            ISite *site = item->site;
            site->reset(0);
            site->open(&item->siteInfo);
            site->setAudioEnabled(audioOn);
            site->setAudioChannel(0);
            site->setLiveStorage(g_configuration.livestoragepath, g_configuration.enableLiveStorage,
                                 g_configuration.liveStorageIFrame);
            titleChannels(site, qulonglong(item->siteKey));
        }
        delete item;
    }
}

void OCDisplayFrame::slotReopenP2PChannel(qulonglong siteValue, int channel)
{
    // The range also keeps the shift below inside 64 bits; channel 5 gives bit value 32.
    if (channel < 0 || channel > 63)
        return;
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(widgetList)) {
        // The value passed in is only compared as an address. The site that gets used comes from
        // the tile, so a stale value simply matches nothing.
        ISite *site = tile->getSite(0);
        if (!site || quintptr(site) != quintptr(siteValue) || tile->getChannel(0) != channel)
            continue;
        const SITEINFO *info = site->getSiteInfo();
        if (!info)
            return;
        const quint64 bit = quint64(1) << channel;
        site->closeChannel(channel);
        site->openChannelsAt(bit, bit, info->startDate, info->startTime);
        tile->setBottomText(0, tilewords::text(tilewords::TryReconnectingP2P));
        tile->setNoVideo(true);
        // The first matching tile ends the search, so the channel is closed and reopened once.
        return;
    }
}

namespace {

// The first tile whose site has the key decides, and later ones are not tried. The session is
// dropped only when query returns false, which for both callers means the site answered 0; any
// other answer keeps it.
template <typename Query, typename Drop>
void dropSession(QList<IDPWidget *> tiles, qulonglong key, Query query, Drop drop)
{
    for (IDPWidget *tile : tiles) {
        ISite *site = tile->getSite(0);
        if (!site || !site->getSiteInfo() || site->getSiteInfo()->siteKey != key)
            continue;
        if (!query(site))
            drop(site);
        return;
    }
}

} // namespace

void OCDisplayFrame::slotDestroyRecDateInfoSession(qulonglong key, qulonglong)
{
    QMutexLocker lock(&widgetMutex);
    dropSession(
        widgetList, key, [](ISite *s) { return s->queryRecDateSession(0, 0, 0) != 0; },
        [](ISite *s) { s->dropRecDateSession(); });
}

void OCDisplayFrame::slotDestroyThumbSession(qulonglong key, qulonglong)
{
    QMutexLocker lock(&widgetMutex);
    dropSession(
        widgetList, key, [](ISite *s) { return s->queryThumbSession(0, 0, 0) != 0; },
        [](ISite *s) { s->dropThumbSession(); });
}

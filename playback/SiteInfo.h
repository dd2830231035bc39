#pragma once
// Open parameters of a site and the callbacks it reports through. The
// display frame and the batch converter fill one; the site keeps its own
// copy (ISite::getSiteInfo) and hands the shared fields on to its media
// source. Copies carry every callback.

#include "MediaSourceInfo.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <boost/function.hpp>

struct AUDIODATA;
struct PUSHVIDEO;
struct CHANNEL_ERROR;
class EVENTDATA;
class ISite;

// Site kinds in SITEINFO::siteKind.
constexpr int SITE_KIND_LIVE = 0;
constexpr int SITE_KIND_DEVICE_PLAYBACK = 1;
constexpr int SITE_KIND_FILE = 3;

using SiteCalendarCallback = boost::function<void()>;
using SiteTimeTableCallback = boost::function<void(quint64 siteKey)>;
using AudioDataCallback = boost::function<void(AUDIODATA *audio)>;
using EventDataCallback = boost::function<void(EVENTDATA *event)>;
// isCapture: the picture answers ISite::requestCapture.
using VideoFrameCallback = boost::function<void(PUSHVIDEO *video, bool isCapture)>;
using ChannelErrorCallback = boost::function<void(CHANNEL_ERROR *error)>;
// An export of the channel ended on its own: a write failed (ISite::takeExportFailure says why).
using ExportFailedCallback = boost::function<void(ISite *site, int channel)>;

// Records handed to a callback live on the firing thread's stack or belong
// to the firer and are valid only during the call. An empty callback is
// never called. Receivers must neither block for long nor call back into
// the same site.
struct SITEINFO
{
    void *owner = nullptr;          // object behind the callbacks; last argument of status reports
    quint64 siteKey = 0;            // handed on as MEDIASOURCEINFO::sourceId
    QString siteName;               // empty for files; channel names are it + " [CH:%1]"
    QString siteAddress;            // file sites: the recording file or folder
    QString mac;                    // device text; not used by file sites
    QString guid;                   // device text; not used by file sites
    int port = 0;                   // handed on to the media source
    int webPort = 0;                // not used by file sites
    QString userId;                 // handed on to the media source
    QString password;               // typed for protected recordings; handed on
    quint64 channelIndex = 0;       // a conversion site's single channel; kept for the caller
    int siteKind = 0;               // SITE_KIND_*; file sites receive 3
    int layoutMode = 0;             // 2 recorder date folders with .idx, else 0 (.ttx backups)
    int startDate = 0;              // yyyymmdd to start at; rewritten by seek and channel opens
    int startTime = 0;              // hhmmss
    int endDate = 0;                // yyyymmdd after which video is dropped, active above 2000
    int endTime = 0;                // hhmmss of endDate
    quint64 channelMask = 0;        // bit n: channel n is played; kept current by the site
    std::array<quint8, 128> streamType{};  // per channel: 1 main, 2 sub
    int cameraCount = 0;
    quint64 openParam = 0;          // handed on to the media source
    int siteNumber = -1;            // read by the tiles
    quint8 deviceFlag = 0;          // handed on to the media source
    QString spareText1;             // handed on to the media source
    int sparePort = 9090;
    QString spareText2;             // handed on to the media source
    QString spareText3;             // handed on to the media source
    quint8 convertMode = 0;         // 1: decode without pacing (batch conversion)

    // In this order. File sites fire only status, audio and video.
    SiteCalendarCallback calendarDataCallback;
    SourceStatusCallback statusCallback;    // media source threads; GUI thread while readers close
    SiteTimeTableCallback timeTableDataCallback;
    AudioDataCallback audioCallback;        // the site's audio thread, once per block
    EventDataCallback eventCallback;        // device sites only
    VideoFrameCallback videoCallback;       // decode threads, once per picture
    RecDateInfoCallback recDateInfoCallback;          // handed on to the media source
    RecordTableInfoCallback recordTableInfoCallback;  // handed on to the media source
    SnapshotCallback snapshotCallback;                // handed on to the media source
    ChannelErrorCallback channelErrorCallback;        // device sites only
    ExportFailedCallback exportFailedCallback;        // decode threads, once per failed export
};

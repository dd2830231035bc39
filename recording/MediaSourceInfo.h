#pragma once
// Open parameters of a media source and the callbacks it reports through.
// The site fills one; the source copies it at open and every channel reader
// copies it again, so copies must carry every callback.

#include "SourceRecords.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <boost/function.hpp>

// Packets, defined with the recording format.
class READVSTREAM;
class READASTREAM;

// Status report: source id (the site's key), the firer's channel mask, a
// code of MediaSourceStatus, a UTF-8 text valid only during the call (may be
// null), the source's number (SOURCE_KIND_FILE) and the owner.
using SourceStatusCallback = boost::function<void(quint64 sourceId, quint64 channelMask, int code,
                                                  const char *text, int sourceKind, quint64 owner)>;
using VideoPacketCallback = boost::function<void(READVSTREAM *packet)>;
using AudioPacketCallback = boost::function<void(READASTREAM *packet)>;
using CalendarDataCallback = boost::function<void(CALENDARDATA *data)>;
using TimeTableDataCallback = boost::function<void(TIMETABLEDATA *data)>;
using RecDateInfoCallback = boost::function<void(RECDATEINFO *info)>;
using RecordTableInfoCallback = boost::function<void(RECORDTABLEINFO *info)>;
using SourceResetCallback = boost::function<void()>;
// Code of SOURCE_NOTIFY_*, the reader's channel, a flag (always 1).
using SourceNotifyCallback = boost::function<void(quint32 code, quint32 channel, int flag)>;
using SnapshotCallback = boost::function<void(SNAPSHOT *snapshot)>;
// The time the receiver plays at (yyyymmdd, hhmmss); false when it has none.
// Asked without any of the source's locks held.
using PlayTimeCallback = boost::function<bool(int *yyyymmdd, int *hhmmss)>;

// Records handed to a callback belong to the firer and are valid only
// during the call; the receiver copies what it keeps. An empty callback is
// never called.
struct MEDIASOURCEINFO
{
    void *owner = nullptr;        // object behind the callbacks; last argument of status reports
    quint64 sourceId = 0;         // the site's key; first argument of status reports
    QString siteName;             // not read by the file source
    QString path;                 // folder, or single .ssf file, to open
    // With a single file: read only that file (a conversion names one
    // recording). Otherwise every recording of the file's folder on its
    // channel is played with it, and a folder is played whole.
    bool onlyNamedFile = false;
    int port = 0;                 // not read by the file source
    QString userId;               // not read by the file source
    QString password;             // compared with protected recordings' password field
    int kind = 0;                 // the site's kind (3 for files); not read by the file source
    int layoutMode = 0;           // 2: recorder layout (.ssf + .idx); else backup layout (.ssf + .ttx)
    int startDate = 0;            // yyyymmdd where playback starts; 0 = at the beginning
    int endDate = 0;              // yyyymmdd end limit of the channel choice, active above 2000
    int startTime = 0;            // hhmmss of startDate
    int endTime = 0;              // hhmmss of endDate
    quint64 channelMask = 0;      // bit n: channel n is played, one reader per bit
    quint64 openParam = 0;        // not read by the file source
    std::array<quint8, 128> channelFlags{};  // per-channel stream choices; not read by the file source
    quint8 deviceFlag = 0;        // not read by the file source
    QString spareText1;
    QString spareText2;
    QString spareText3;

    // In this order in every copy of the record.
    VideoPacketCallback videoFrameCallback;           // playback loop, once per delivered video unit
    AudioPacketCallback audioFrameCallback;           // channel reader, once per audio unit read
    CalendarDataCallback calendarCallback;            // never fired by the file source
    SourceStatusCallback statusCallback;              // open worker and readers
    TimeTableDataCallback timeTableCallback;          // never fired by the file source
    RecDateInfoCallback recDateInfoCallback;          // never fired by the file source
    RecordTableInfoCallback recordTableInfoCallback;  // never fired by the file source
    SourceResetCallback sourceResetCallback;          // never fired by the file source
    SourceNotifyCallback notifyCallback;              // control operations, once per reader
    SnapshotCallback snapshotCallback;                // never fired by the file source
    PlayTimeCallback playTimeCallback;                // where a channel goes on after reads failed
};

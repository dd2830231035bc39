/*
 * Reports what was generated: files and units go out as two flat JSON arrays, tied together by
 * each unit's "file" number. Stored bytes are represented by their length and hash, which keeps
 * the text small yet lets a reader compare content. Nothing here changes the manifest.
 */
#include "RecGen.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace recgen {
namespace {

QString sha256(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// Everything but HEVC is reported as h264, so a new codec needs its own case here.
QString codecName(VideoCodec c) { return c == VideoCodec::HEVC ? "hevc" : "h264"; }

QString audioName(AudioCodec c)
{
    switch (c) {
    case AudioCodec::ALaw: return "alaw";
    case AudioCodec::MuLaw: return "ulaw";
    case AudioCodec::Dvi4: return "dvi4";
    // None and any value outside the enum fall through to "none" after the switch.
    case AudioCodec::None: break;
    }
    return "none";
}

} // namespace

// The pointers lead into `units` itself, so they hold only while the manifest lives and that
// vector is not changed. Indexes in `file` must belong to this same manifest.
std::vector<const UnitInfo *> Manifest::videoUnitsOf(const FileInfo &file) const
{
    std::vector<const UnitInfo *> video;
    for (int i : file.unitIndexes)
        if (units[i].video)
            video.push_back(&units[i]);
    return video;
}

QByteArray Manifest::toJson() const
{
    QJsonArray fileArray;
    for (const FileInfo &f : files) {
        QJsonObject o;
        o["path"] = f.path;
        o["channel"] = f.channel;
        o["codec"] = codecName(f.codec);
        o["width"] = f.width;
        o["height"] = f.height;
        o["audio"] = audioName(f.audio);
        o["version"] = f.version;
        o["startDate"] = f.startDate;
        o["startTime"] = f.startTime;
        o["endDate"] = f.endDate;
        o["endTime"] = f.endTime;
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far beyond these
        // offsets and sizes.
        o["dataOffset"] = double(f.dataOffset);
        o["size"] = double(f.size);
        o["protected"] = f.protectionFlag != 0;
        o["passwordField"] = QString::fromLatin1(f.passwordField.toHex());
        o["videoUnits"] = f.videoUnits;
        o["audioUnits"] = f.audioUnits;
        o["gop"] = f.gop;
        o["unitsPerSecond"] = f.unitsPerSecond;
        o["elementaryBytes"] = f.elementary.size();
        o["elementarySha256"] = sha256(f.elementary);
        // Side-file keys are left out when there is no path, so a reader must test for them.
        if (!f.ttxPath.isEmpty())
            o["ttx"] = f.ttxPath;
        if (!f.idxPath.isEmpty())
            o["idx"] = f.idxPath;
        QJsonArray keys;
        // Each entry is a three-element array whose order matters: offset, unit time, clock time
        // as hhmmss.
        for (const KeyEntry &k : f.keyEntries)
            keys.append(QJsonArray{double(k.offset), double(k.unitTimeMs), k.hhmmss});
        o["keyEntries"] = keys;
        QJsonArray minutes;
        // The per-minute map is written as the list of minutes that are set: 12:00 appears as 720.
        for (int m = 0; m < f.minuteMap.size(); ++m)
            if (f.minuteMap[m])
                minutes.append(m);
        o["minutes"] = minutes;
        fileArray.append(o);
    }
    QJsonArray unitArray;
    for (const UnitInfo &u : units) {
        QJsonObject o;
        o["file"] = u.fileIndex;
        o["offset"] = double(u.offset);
        o["length"] = u.length;
        o["channel"] = u.channel;
        o["stream"] = u.stream;
        o["video"] = u.video;
        o["key"] = u.key;
        o["unitTime"] = double(u.unitTimeMs);
        o["date"] = u.date;
        o["time"] = u.time;
        o["ms"] = u.millisecond;
        o["payloadBytes"] = u.payload.size();
        o["payloadSha256"] = sha256(u.payload);
        unitArray.append(o);
    }
    QJsonObject root;
    root["files"] = fileArray;
    root["units"] = unitArray;
    QJsonArray extra;
    for (const QString &p : extraFiles)
        extra.append(p);
    root["extraFiles"] = extra;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace recgen

// Time tables (.ttx), index files (.idx), day maps (.rdx) and whole folders.
#include "ByteWriter.h"
#include "RecGen.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTextCodec>

namespace recgen {
namespace {

bool saveFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // The result is not checked here; if the folder cannot be made, opening the file fails and
    // reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

QString sideName(const QString &ssfPath, const char *ext)
{
    // Drops the last three characters and keeps the dot, so "a/b.ssf" with "ttx" gives "a/b.ttx".
    // The path must end in a three-letter extension.
    return ssfPath.left(ssfPath.size() - 3) + ext;
}

} // namespace

QByteArray timeTableBytes(const FileInfo &file, const FileSpec &spec, const TtxOptions &options)
{
    QByteArray name = spec.cameraName;
    if (!spec.cameraNameUtf8) {
        // Names in the legacy code page are stored as UTF-8 in time tables.
        if (QTextCodec *codec = QTextCodec::codecForName("CP949"))
            name = codec->toUnicode(name).toUtf8();
    }
    // Conversion can lengthen a name, since a two-byte Hangul syllable takes three bytes in UTF-8.
    // The cut keeps the length in its single byte; it counts bytes, not characters.
    name = name.left(255);
    ByteWriter w;
    // Version 1 has this leading byte and, after the minute map, the two averages and 16 zero
    // bytes. Other versions start directly with the date.
    if (options.version == 1)
        w.u8(1);
    w.i32(file.startDate);
    w.u8(quint8(file.channel));
    w.u8(quint8(name.size()));
    w.raw(name);
    const bool legacy = options.builtBeforeProtection;
    w.u8(legacy ? 0 : file.protectionFlag);
    w.raw(legacy ? QByteArray(32, '\0') : file.passwordField);
    w.raw(file.minuteMap);
    if (options.version == 1) {
        w.u8(file.gop);
        w.u8(file.unitsPerSecond);
        w.zeros(16);
    }
    w.u32(quint32(file.keyEntries.size()));
    // A legacy table describes the file as it was before the AUTH record went in, so flag and
    // field are zero and offsets are smaller by that record's size. With a 53-byte record, offset
    // 500 is written as 447.
    const qint64 shift = legacy ? file.authRecordSize : 0;
    for (const KeyEntry &e : file.keyEntries) {
        w.i32(qint32(e.offset - shift));
        w.i32(e.hhmmss);
    }
    return w.bytes;
}

QByteArray indexFileBytes(const FileInfo &file, const FileSpec &spec, int repeat)
{
    repeat = std::max(1, repeat);
    const QDate d = spec.startDate;
    const QTime t = spec.startTime;
    ByteWriter w;
    w.i32(0);
    w.i32(0);
    // The count has 16 bits and must include the repeats, because each key entry is written that
    // many times below.
    w.u16(quint16(file.keyEntries.size() * repeat));
    // From here on the fields follow the C struct tm: months count from 0, years from 1900, Sunday
    // is 0 and the day of the year starts at 0. Monday 15 March 2021 gives 15, 2, 121, 1, 73.
    w.i32(t.second());
    w.i32(t.minute());
    w.i32(t.hour());
    w.i32(d.day());
    w.i32(d.month() - 1);
    w.i32(d.year() - 1900);
    // Qt numbers Monday to Sunday as 1 to 7, so the remainder turns Sunday into 0 and leaves the
    // other days alone.
    w.i32(d.dayOfWeek() % 7);
    w.i32(d.dayOfYear() - 1);
    w.i32(0);
    w.i32(0);
    w.i32(0);
    // Ends the header at 294 bytes. Each entry after it takes 16.
    w.zeros(240);
    for (const KeyEntry &e : file.keyEntries) {
        for (int r = 0; r < repeat; ++r) {
            w.i32(qint32(e.offset));
            w.i32(qint32(e.unitTimeMs));
            w.i32(0);
            w.i32(0);
        }
    }
    return w.bytes;
}

QByteArray recordingMapBytes(const QVector<QByteArray> &maps)
{
    // The layout has 16 slots, so maps of further channels are not written.
    const int channels = std::min(16, maps.size());
    ByteWriter w;
    w.i32(0);
    // 1680 is 240 + 1440, the share of one channel in the two areas below. Only used channels
    // count here, although all 16 slots are written.
    w.i32(1680 * channels);
    w.zeros(16 * 240);
    for (int c = 0; c < 16; ++c) {
        QByteArray map = c < channels ? maps[c] : QByteArray();
        // Cutting and padding to 1440 keeps each slot at a fixed place: channel c starts at 8 +
        // 3840 + 1440 * c, and the file is 26888 bytes for any number of channels.
        map = map.left(1440);
        map.append(QByteArray(1440 - map.size(), '\0'));
        w.raw(map);
    }
    return w.bytes;
}

bool writeFolder(const QString &folder, const FolderSpec &spec, Manifest &manifest, QString *error)
{
    if (spec.channels < 1 || spec.channels > 64 || spec.filesPerChannel < 1) {
        if (error)
            *error = "channels must be 1..64 and files at least 1";
        return false;
    }
    const QDateTime base(spec.base.startDate, spec.base.startTime, Qt::UTC);
    const int frames = videoFrames(spec.base.video, spec.base.durationMs);
    // Day maps per day folder, per channel.
    QMap<int, QVector<QByteArray>> dayMaps;
    for (int ch = 0; ch < spec.channels; ++ch) {
        for (int k = 0; k < spec.filesPerChannel; ++k) {
            FileSpec fs = spec.base;
            fs.channel = ch;
            // Files start on whole seconds: their names carry hhmmss.
            const QDateTime start =
                base.addSecs(qint64(k) * ((spec.base.durationMs + 999) / 1000 + std::max(0, spec.gapSeconds)));
            // The stagger moves only the unit times. The start time, and so the file name, is the
            // same for all channels.
            fs.firstUnitMs = spec.base.firstUnitMs + ch * std::max(0, spec.staggerMs);
            fs.startDate = start.date();
            fs.startTime = start.time();
            // Lets the frame counter in the picture run on from one file of the channel to the
            // next.
            fs.firstFrame = spec.base.firstFrame + k * frames;
            // Only an untouched default name is replaced; a name set by the caller is used for all
            // channels.
            if (fs.cameraName == FileSpec().cameraName)
                fs.cameraName = QByteArray("Cam") + QByteArray::number(ch + 1);
            // The first file of each channel keeps the base format, so the switch falls between
            // files 0 and 1.
            if (k > 0) {
                if (spec.switchWidth > 0 && spec.switchHeight > 0) {
                    fs.video.width = spec.switchWidth;
                    fs.video.height = spec.switchHeight;
                }
                if (spec.switchCodec)
                    fs.video.codec = fs.video.codec == VideoCodec::H264 ? VideoCodec::HEVC : VideoCodec::H264;
            }
            const int day = toDateInt(fs.startDate);
            const QString hhmmss = fs.startTime.toString("HHmmss");
            QString path;
            if (spec.layout == Layout::Backup) {
                // Backup names count channels from 1, as in CH01_20240305_090507.ssf. The recorder
                // layouts below count from 0, as in 20240305/09050700.ssf.
                path = QString("%1/CH%2_%3_%4.ssf").arg(folder).arg(ch + 1, 2, 10, QChar('0')).arg(day).arg(hhmmss);
            } else {
                QString dir = QString("%1/%2").arg(folder).arg(day);
                if (spec.layout == Layout::RecorderHours)
                    dir += QString("/%1").arg(fs.startTime.hour(), 2, 10, QChar('0'));
                path = QString("%1/%2%3.ssf").arg(dir, hhmmss).arg(ch, 2, 10, QChar('0'));
            }
            if (!writeRecording(path, fs, manifest, error))
                return false;
            // writeRecording() has just appended this entry. The reference holds only until the
            // next recording is added, as the list may then move.
            FileInfo &info = manifest.files.last();
            const bool recorder = spec.layout != Layout::Backup;
            if (!recorder && spec.ttxVersion >= 0) {
                TtxOptions o;
                o.version = spec.ttxVersion;
                info.ttxPath = sideName(path, "ttx");
                if (!saveFile(info.ttxPath, timeTableBytes(info, fs, o), error))
                    return false;
            }
            if (recorder || spec.writeIdx) {
                info.idxPath = sideName(path, "idx");
                if (!saveFile(info.idxPath, indexFileBytes(info, fs), error))
                    return false;
            }
            if (recorder) {
                QVector<QByteArray> &maps = dayMaps[day];
                // New slots are empty arrays. They are filled on the channel's first file of that
                // day, and recordingMapBytes() turns those left empty into zeros.
                if (maps.size() < spec.channels)
                    maps.resize(spec.channels);
                if (maps[ch].isEmpty())
                    maps[ch] = QByteArray(1440, '\0');
                // Minutes are merged, not copied, so earlier files of the same channel and day
                // stay marked.
                for (int m = 0; m < 1440; ++m)
                    if (info.minuteMap[m])
                        maps[ch][m] = 1;
            }
        }
    }
    if (spec.layout != Layout::Backup && spec.writeRdx) {
        for (auto it = dayMaps.cbegin(); it != dayMaps.cend(); ++it) {
            // The day fills both places, giving 20240305/20240305.rdx. The map lies in the day
            // folder even when recordings are sorted into hour folders.
            const QString path = QString("%1/%2/%2.rdx").arg(folder).arg(it.key());
            if (!saveFile(path, recordingMapBytes(it.value()), error))
                return false;
            manifest.extraFiles.append(path);
        }
    }
    return true;
}

} // namespace recgen

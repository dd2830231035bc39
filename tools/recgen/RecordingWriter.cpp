// Writes one .ssf recording: leading bytes, header records, data units.
#include "ByteWriter.h"
#include "RecGen.h"
#include "VideoEncoder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

#include <algorithm>

namespace recgen {
namespace {

// GUIDs in their 16-byte form (u32, u16, u16 little-endian, then 8 bytes).
QByteArray guidBytes(quint32 a, quint16 b, quint16 c, const char *rest8hex)
{
    // Fields go out least significant byte first, so 0x49A02F22 becomes 22 2F A0 49. The records
    // hold no length for a GUID, so rest8hex must be exactly 16 hex digits to keep the result at
    // 16 bytes.
    ByteWriter w;
    w.u32(a);
    w.u16(b);
    w.u16(c);
    w.raw(QByteArray::fromHex(rest8hex));
    return w.bytes;
}

QByteArray videoGuid(VideoCodec codec)
{
    if (codec == VideoCodec::HEVC)
        return guidBytes(0x49A02F22, 0x67B1, 0x4006, "82891ACDFFB0662C");
    // Any other identifier is H.264; this is the usual H.264 media subtype.
    return guidBytes(0x34363248, 0x0000, 0x0010, "800000AA00389B71");
}

QByteArray audioGuid(AudioCodec codec)
{
    switch (codec) {
    case AudioCodec::ALaw: return guidBytes(0xFA483C1C, 0xE3E3, 0x4292, "91763611652B1F25");
    case AudioCodec::MuLaw: return guidBytes(0xD1A5B23D, 0x1779, 0x4EF2, "A2FC5261CEBA8F69");
    case AudioCodec::Dvi4: return guidBytes(0x0AA7E7B5, 0xB65C, 0x482B, "9B589DCFCE322246");
    case AudioCodec::None: break;
    }
    // Sixteen zero bytes keep the audio record at the same length when there is no codec.
    return QByteArray(16, '\0');
}

void setError(QString *error, const QString &text)
{
    // Callers may pass a null error pointer. The comma form "return setError(...), false" relies
    // on this being a plain void call.
    if (error)
        *error = text;
}

// One data unit before its framing. stored goes into the file, while plain keeps the readable
// payload for the manifest, so a change of length must be made to both. A unit with video and
// other both false is audio.
struct PendingUnit {
    quint32 timeMs = 0;
    bool video = true;
    bool key = false;
    bool other = false;   // neither video nor audio
    QByteArray plain;
    QByteArray stored;
};

QByteArray fileRecord(const FileSpec &spec)
{
    ByteWriter w;
    w.u32(TagFile);
    w.i32(0); // size, patched below
    w.u8(quint8(spec.version));
    w.i64(0);
    w.u16(0);
    w.u16(spec.startDate.year());
    w.u8(spec.startDate.month());
    w.u8(spec.startDate.day());
    w.u8(spec.startTime.hour());
    w.u8(spec.startTime.minute());
    w.u8(spec.startTime.second());
    w.u8(0);
    w.u16(0);
    w.u8(spec.encipherKeyFrames ? kProtectionKeyFrames : 0);
    w.i32(spec.encipherKeyFrames ? spec.protectionValue : 0);
    w.i32(0);
    w.i32(0);
    w.u8(0);
    w.u8(0);
    w.u16(0);
    w.u8(quint8(spec.channel));
    // The length is a single byte; writeRecording refuses names above 255 bytes before it gets
    // here.
    w.u8(quint8(spec.cameraName.size()));
    w.raw(spec.cameraName);
    const QByteArray second = spec.cameraNameUtf8 ? QByteArray("UTF-8") : QByteArray();
    w.u8(quint8(second.size()));
    w.raw(second);
    // The size sits right after the four-byte tag and counts the whole record, tag and size field
    // included. The fixed fields take 49 bytes, so a four-byte name without the second string
    // gives 53.
    putU32(w.bytes, 4, quint32(w.size()));
    return w.bytes;
}

QByteArray videoRecord(const FileSpec &spec)
{
    ByteWriter w;
    w.u32(TagVideo);
    w.i32(0);
    w.raw(videoGuid(spec.video.codec));
    w.u8(spec.videoStream);
    w.u8(0);
    // This is the size from spec.video. Pictures encoded after a size switch do not change the
    // record.
    w.u16(quint16(spec.video.width));
    w.u16(quint16(spec.video.height));
    w.u8(quint8(spec.video.fps));
    // Nested block: u8, u8, u16 k1, k1 bytes, u8 k2, k2 bytes; then u8 k3, k3 bytes.
    w.u8(1);
    w.u8(0);
    // Each count must match the text after it: 2 for "ab", 1 for "c", and 0 for the last run,
    // which has no bytes. The whole record comes to 40 bytes.
    w.u16(2);
    w.raw("ab");
    w.u8(1);
    w.raw("c");
    w.u8(0);
    putU32(w.bytes, 4, quint32(w.size()));
    return w.bytes;
}

QByteArray audioRecord(const FileSpec &spec)
{
    ByteWriter w;
    w.u32(TagAudio);
    w.i32(0);
    w.raw(audioGuid(spec.audio.codec));
    w.u8(spec.audioStream);
    // Stored in tens of hertz to fit 16 bits: 8000 gives 800, and 11025 gives 1102 with the last
    // digit dropped.
    w.u16(quint16(spec.audio.sampleRate / 10));
    // DVI4 codes a sample in 4 bits, A-law and mu-law in 8.
    w.u8(spec.audio.codec == AudioCodec::Dvi4 ? 4 : 8);
    w.u8(1);
    w.u16(0);
    w.u8(0);
    putU32(w.bytes, 4, quint32(w.size()));
    return w.bytes;
}

QByteArray smallRecord(quint32 tag)
{
    ByteWriter w;
    w.u32(tag);
    w.i32(0);
    // This body is one byte longer than the other one, 6 against 5, so the records are 14 and 13
    // bytes long.
    if (tag == TagVideoEx) {
        w.zeros(5);
        w.u8(0);
    } else {
        w.i32(0);
        w.u8(0);
    }
    putU32(w.bytes, 4, quint32(w.size()));
    return w.bytes;
}

QByteArray authRecord(const FileSpec &spec)
{
    ByteWriter w;
    w.u32(TagAuth);
    w.i32(0);
    w.i32(0);
    w.u8(0);
    w.i32(0);
    // The flag and the 32-byte field change together. Without a password the field is still
    // written, so the record keeps its place for everything that follows: 53 bytes in all.
    w.i32(spec.password.isEmpty() ? 0 : 1);
    w.raw(spec.password.isEmpty() ? QByteArray(32, '\0') : passwordField(spec.password));
    putU32(w.bytes, 4, quint32(w.size()));
    return w.bytes;
}

QByteArray unitBytes(const FileSpec &spec, const PendingUnit &u)
{
    const quint8 stream = u.video ? spec.videoStream : u.other ? spec.otherStream : spec.audioStream;
    // The low four bits carry the stream and the high bits are flags. Stream 1 with a key picture
    // gives 0x81, and 0xC1 when the extension is present too.
    quint8 flags = stream & 0x0f;
    if (u.key)
        flags |= 0x80;
    ByteWriter w;
    // Older versions have a 7-byte unit header with a 16-bit length, which leaves at most 65528
    // payload bytes. The extension and block options have no effect here.
    if (spec.version < kCurrentVersion) {
        w.u16(0);
        w.u8(flags);
        w.u32(u.timeMs);
        w.raw(u.stored);
        putU16(w.bytes, 0, quint32(w.size()));
        return w.bytes;
    }
    if (spec.unitExtension)
        flags |= 0x40;
    // The length is patched at the end and includes its own four bytes. With neither option set,
    // the header is 11 bytes: length, flags, time and two zero bytes.
    w.i32(0);
    w.u8(flags);
    w.u32(u.timeMs);
    // Must agree with the 0x40 flag set above, since these five bytes are announced only by that
    // flag.
    if (spec.unitExtension) {
        w.u8(1);
        w.i32(0x1234);
    }
    if (spec.unitBlock) {
        w.u8(1);
        w.u8(2);
        w.u8(3);
        // The block takes 12 bytes in place of the two zeros. The 2 and 3 in front of the texts
        // are their lengths.
        w.u16(4);
        w.u8(2);
        w.raw("xy");
        w.u8(3);
        w.raw("klm");
    } else {
        w.u8(0);
        w.u8(0);
    }
    w.raw(u.stored);
    putU32(w.bytes, 0, quint32(w.size()));
    return w.bytes;
}

// GOP and units-per-second averages over the last 20 measurements, the way
// a time-table builder gathers them while scanning the units.
void averages(const QVector<PendingUnit> &units, const QVector<int> &hhmmss, quint8 &gop, quint8 &ups)
{
    QVector<int> gops, secs;
    int gopCounter = 0, secCounter = 0, lastSecond = -1;
    bool first = true;
    for (int i = 0; i < units.size(); ++i) {
        // A second is recorded when the next one begins, so the last second is never counted. The
        // very first unit also lands here and records a 1.
        if (first || hhmmss[i] != lastSecond) {
            // The count passes through a signed byte: 128 to 255 turn negative and 256 wraps to 0,
            // and such measurements are dropped instead of averaged.
            const qint8 v = qint8(quint8(secCounter + 1));
            if (v >= 1)
                secs.append(v);
            while (secs.size() > 20)
                secs.removeFirst();
            secCounter = 0;
            lastSecond = hhmmss[i];
            first = false;
        } else {
            secCounter = (secCounter + 1) & 0xff;
        }
        // Counts all units between key units, audio and other streams included. The first unit
        // being a key records 1, so key units at 0, 30 and 60 give 1, 30, 30 and a mean of 61 / 3
        // = 20.
        if (units[i].key) {
            const qint8 v = qint8(quint8(gopCounter + 1));
            if (v >= 1)
                gops.append(v);
            while (gops.size() > 20)
                gops.removeFirst();
            gopCounter = 0;
        } else {
            gopCounter = (gopCounter + 1) & 0xff;
        }
    }
    auto mean = [](const QVector<int> &v) {
        // With no measurement the average falls back to 30, which also avoids a division by zero.
        if (v.isEmpty())
            return 30;
        int sum = 0;
        for (int x : v)
            sum += x;
        return sum / v.size();
    };
    gop = quint8(mean(gops));
    ups = quint8(mean(secs));
}

} // namespace

qint64 videoUnitMs(const VideoOptions &video, int index)
{
    const int fps = std::max(1, video.fps);
    // Computed from the index each time, so rounding does not add up. At 30 fps, index 30 is at
    // 1000 ms, or at 1001 ms with ntsc.
    return video.ntsc ? qint64(index) * 1001 / fps : qint64(index) * 1000 / fps;
}

int videoFrames(const VideoOptions &video, int durationMs)
{
    const qint64 fps = std::max(1, video.fps);
    const qint64 per = video.ntsc ? 1001 : 1000;
    // Rounds up, so that every picture starting before durationMs is counted: at 30 fps, 1000 ms
    // gives 30 and 1001 ms gives 31, the last one starting at 1000. A positive duration gives at
    // least one picture.
    return int((qint64(durationMs) * fps + per - 1) / per);
}

int toDateInt(const QDate &d) { return d.year() * 10000 + d.month() * 100 + d.day(); }
// Plain decimal packing without leading zeros: 09:05:07 becomes 90507.
int toTimeInt(const QTime &t) { return t.hour() * 10000 + t.minute() * 100 + t.second(); }

bool writeRecording(const QString &path, const FileSpec &spec, Manifest &manifest, QString *error)
{
    if (spec.channel < 0 || spec.channel > 63)
        return setError(error, "channel must be 0..63"), false;
    if (!spec.startDate.isValid() || !spec.startTime.isValid() || spec.durationMs <= 0)
        return setError(error, "bad start time or duration"), false;
    if (spec.cameraName.size() > 255)
        return setError(error, "camera name longer than 255 bytes"), false;
    if (spec.encipherKeyFrames && spec.password.isEmpty())
        return setError(error, "enciphered key frames need a password"), false;
    if (spec.firstUnitMs < 0)
        return setError(error, "negative first unit time"), false;
    if (spec.audio.codec != AudioCodec::None && (spec.audio.sampleRate < 1000 || spec.audio.blockMs < 1))
        return setError(error, "bad audio options"), false;

    // Video units at floor(i * 1000 / fps) ms: 30 fps gives 33, 33, 34 ms steps.
    const int frames = videoFrames(spec.video, spec.durationMs);
    // Pictures before the size switch, then the others at the new size.
    int firstSize = frames;
    // Steps back over the pictures that start at or after the switch. At 30 fps and switchAtMs
    // 1000, picture 30 starts at 1000, so firstSize ends as 30. Without a switch it stays at
    // frames and the second encoder is skipped.
    if (spec.switchWidth > 0 && spec.switchHeight > 0 && spec.switchAtMs > 0)
        while (firstSize > 0 && videoUnitMs(spec.video, firstSize - 1) >= spec.switchAtMs)
            --firstSize;
    QVector<AccessUnit> aus;
    {
        VideoEncoder encoder;
        if (!encoder.open(spec.video, spec.channel, error)
            || !encoder.encode(spec.firstFrame, firstSize, aus, error))
            return false;
    }
    if (firstSize < frames) {
        VideoOptions switched = spec.video;
        switched.width = spec.switchWidth;
        switched.height = spec.switchHeight;
        VideoEncoder encoder;
        // encode() compares the size of its output list with the picture count, so the second run
        // needs an empty list of its own. Its new encoder also starts with a key picture.
        QVector<AccessUnit> rest;
        if (!encoder.open(switched, spec.channel, error)
            || !encoder.encode(spec.firstFrame + firstSize, frames - firstSize, rest, error))
            return false;
        aus += rest;
    }

    const QByteArray key = builtInKey();
    QVector<PendingUnit> units;
    for (int i = 0; i < frames; ++i) {
        PendingUnit u;
        u.timeMs = quint32(spec.firstUnitMs + videoUnitMs(spec.video, i));
        u.video = true;
        u.key = aus[i].key;
        u.plain = aus[i].data;
        u.stored = u.plain;
        // Only the first 32 bytes, four Blowfish blocks, are enciphered, and shorter key units
        // stay as they are. The key comes from builtInKey(); the password goes into the AUTH
        // record.
        if (u.key && spec.encipherKeyFrames && u.stored.size() >= 32)
            u.stored.replace(0, 32, blowfishEncipher(key, u.stored.left(32)));
        units.append(u);
        // These units share the time of the picture before them and stand directly after it, an
        // order that the audio merge below keeps.
        if (spec.otherStreamEvery > 0 && (i + 1) % spec.otherStreamEvery == 0) {
            PendingUnit other;
            other.timeMs = u.timeMs;
            other.video = false;
            other.other = true;
            other.plain = QByteArray("META") + QByteArray::number(i);
            other.stored = other.plain;
            units.append(other);
        }
    }
    if (spec.firstUnitLength > 0) {
        // Grow the payload until the whole unit has the asked length.
        const int natural = unitBytes(spec, units[0]).size();
        if (spec.firstUnitLength < natural)
            return setError(error, QString("first unit is already %1 bytes").arg(natural)), false;
        // If the unit has 5000 bytes and 5120 are asked, 120 zeros are added. They go into both
        // copies, after the enciphering, so they are stored as zeros.
        units[0].plain.append(QByteArray(spec.firstUnitLength - natural, '\0'));
        units[0].stored.append(QByteArray(spec.firstUnitLength - natural, '\0'));
    }

    if (spec.audio.codec != AudioCodec::None) {
        const int rate = spec.audio.sampleRate;
        // Samples per block: DVI4 has a fixed 320, the others follow blockMs, so 8000 Hz and 40 ms
        // also give 320.
        const int perBlock = spec.audio.codec == AudioCodec::Dvi4 ? 320 : rate * spec.audio.blockMs / 1000;
        // Lives outside the loop because the DVI4 predictor carries on from one block to the next.
        Dvi4State state;
        QVector<PendingUnit> audio;
        for (qint64 first = 0;; first += perBlock) {
            // Derived from the running sample number, so rounding does not build up: at 11025 Hz,
            // blocks of 320 start at 0, 29 and 58 ms.
            const qint64 t = first * 1000 / rate;
            if (t >= spec.durationMs || perBlock <= 0)
                break;
            const QVector<qint16> samples = toneSamples(rate, spec.audio.toneHz, first, perBlock);
            PendingUnit u;
            u.timeMs = quint32(spec.firstUnitMs + t);
            u.video = false;
            if (spec.audio.codec == AudioCodec::Dvi4) {
                u.plain = dvi4Frame(samples, state);
            } else {
                u.plain.resize(samples.size());
                for (int i = 0; i < samples.size(); ++i)
                    u.plain[i] = char(spec.audio.codec == AudioCodec::ALaw ? linearToALaw(samples[i])
                                                                           : linearToMuLaw(samples[i]));
            }
            u.stored = u.plain;
            audio.append(u);
        }
        // Interleave by time; video first on equal times.
        QVector<PendingUnit> merged;
        // Merges two lists that are each already in time order. The output must stay sorted,
        // because the end time and the per-second counts below are taken in unit order.
        int a = 0, v = 0;
        while (v < units.size() || a < audio.size()) {
            if (a >= audio.size() || (v < units.size() && units[v].timeMs <= audio[a].timeMs))
                merged.append(units[v++]);
            else
                merged.append(audio[a++]);
        }
        units = merged;
    }

    // Header.
    QByteArray records;
    int authSize = 0;
    // The order and presence of records follow recordOrder alone. A tag listed twice is written
    // twice, and an unknown one fails before anything reaches the disk.
    for (quint32 tag : spec.recordOrder) {
        QByteArray r;
        switch (tag) {
        case TagFile: r = fileRecord(spec); break;
        case TagVideo: r = videoRecord(spec); break;
        case TagAudio: r = audioRecord(spec); break;
        case TagAuth: r = authRecord(spec); authSize = r.size(); break;
        case TagIFrame: case TagEvent: case TagVideoEx: r = smallRecord(tag); break;
        default: return setError(error, QString("unknown record tag %1").arg(tag, 8, 16)), false;
        }
        records.append(r);
    }
    {
        ByteWriter head;
        head.u32(TagDataUnit);
        // The length of 8 covers just this tag and length. The units follow directly and are not
        // counted in it.
        head.i32(8);
        records.append(head.bytes);
    }
    ByteWriter file;
    QByteArray leading("RECGEN", 6);
    leading.append(QByteArray(26, '\0'));
    file.raw(leading);
    file.u32(TagContainer);
    // Unlike the record sizes, this one leaves out its own tag and size field. The units start at
    // 32 + 8 + records.size().
    file.i32(records.size());
    file.raw(records);

    FileInfo info;
    info.path = path;
    info.channel = spec.channel;
    info.codec = spec.video.codec;
    info.width = spec.video.width;
    info.height = spec.video.height;
    info.audio = spec.audio.codec;
    info.version = spec.version;
    info.startDate = toDateInt(spec.startDate);
    info.startTime = toTimeInt(spec.startTime);
    info.dataOffset = file.size();
    info.authRecordSize = authSize;
    // Time tables copy the flag and field from the AUTH record; without one
    // there is nothing to copy.
    const bool authProtected = authSize > 0 && !spec.password.isEmpty();
    info.passwordField = authProtected ? passwordField(spec.password) : QByteArray(32, '\0');
    info.protectionFlag = authProtected ? 1 : 0;
    // One byte per minute of the day, 24 * 60, set to 1 for minutes in which a unit starts.
    info.minuteMap = QByteArray(1440, '\0');

    // UTC has no daylight saving jumps, so adding milliseconds moves the clock evenly, also over
    // midnight.
    const QDateTime start(spec.startDate, spec.startTime, Qt::UTC);
    // The index this file will get when info is appended at the end. Nothing may be added to
    // manifest.files in between.
    const int fileIndex = manifest.files.size();
    QVector<int> hhmmss;
    QVector<UnitInfo> written;
    for (const PendingUnit &u : units) {
        const QByteArray bytes = unitBytes(spec, u);
        // Units above 4 MiB are allowed on purpose (readers must refuse them).
        if (spec.version < kCurrentVersion && bytes.size() > 0xffff)
            return setError(error, "a unit is too large for its length field"), false;
        const QDateTime t = start.addMSecs(u.timeMs);
        UnitInfo ui;
        ui.fileIndex = fileIndex;
        // Taken before the bytes are appended, so it is the unit's absolute position in the file.
        ui.offset = file.size();
        ui.length = bytes.size();
        ui.channel = spec.channel;
        ui.stream = u.video ? spec.videoStream : u.other ? spec.otherStream : spec.audioStream;
        ui.video = u.video;
        ui.key = u.key;
        ui.unitTimeMs = u.timeMs;
        ui.date = toDateInt(t.date());
        ui.time = toTimeInt(t.time());
        ui.millisecond = int(u.timeMs % 1000);
        ui.payload = u.stored;
        ui.plain = u.plain;
        // averages() reads this list by unit index, so it needs exactly one entry per unit,
        // whatever the stream.
        hhmmss.append(ui.time);
        info.minuteMap[t.time().hour() * 60 + t.time().minute()] = 1;
        if (u.key)
            info.keyEntries.append(KeyEntry{ui.offset, u.timeMs, ui.time});
        if (u.video) {
            ++info.videoUnits;
            info.elementary.append(u.plain);
        } else if (!u.other) {
            ++info.audioUnits;
            info.audioUnitOffsets.append(ui.offset);
        }
        // Overwritten by each unit, so the last one in time order decides the end.
        info.endDate = ui.date;
        info.endTime = ui.time;
        info.unitOffsets.append(ui.offset);
        // Position the unit will have in manifest.units once written is added. It must be computed
        // before the append below.
        info.unitIndexes.append(manifest.units.size() + written.size());
        written.append(ui);
        file.raw(bytes);
    }
    averages(units, hhmmss, info.gop, info.unitsPerSecond);
    // The marker counts towards the file size but belongs to no unit.
    if (spec.endMarker)
        file.u32(kEndMarker);
    info.size = file.size();

    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an existing recording untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.size() || !out.commit())
        return setError(error, "cannot write " + path), false;
    // The manifest changes only after the commit, so a failed call adds neither files nor units.
    manifest.files.append(info);
    manifest.units += written;
    return true;
}

} // namespace recgen

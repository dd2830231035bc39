#pragma once
// Recording generator: writes .ssf recordings with real H.264/HEVC video and
// G.711/DVI4 audio, their .ttx/.idx side files, .rdx day maps and whole
// backup or recorder folders, plus corrupt variants. Every output is
// deterministic for the same arguments. It is written from the file layouts
// alone and shares no code with the readers, so tests can play one against
// the other.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <vector>

#include <cstdint>

namespace recgen {

enum class VideoCodec { H264, HEVC };
enum class AudioCodec { None, ALaw, MuLaw, Dvi4 };

// Header record tags.
enum RecordTag : quint32 {
    TagContainer = 0xFFFF0000u,
    TagFile = 0xFFF10000u,
    TagVideo = 0xFFF20000u,
    TagAudio = 0xFFF30000u,
    TagIFrame = 0xFFF40000u,
    TagEvent = 0xFFF50000u,
    TagDataUnit = 0xFFF60000u,
    TagAuth = 0xFFF80000u,
    TagVideoEx = 0xFFF90000u,
};

constexpr quint32 kEndMarker = 0xFFFA0000u;
constexpr int kMaxUnitLength = 4194304;
constexpr int kCurrentVersion = 30;   // data units with 4-byte lengths
constexpr int kOldVersion = 20;       // data units with 2-byte lengths
constexpr quint8 kProtectionKeyFrames = 19;

struct VideoOptions {
    VideoCodec codec = VideoCodec::H264;
    int width = 320;
    int height = 240;
    int fps = 25;            // units per second; 30 gives 33/33/34 ms steps
    bool ntsc = false;       // fps x 1000/1001 units a second (30: 29.97, 33/34 ms steps)
    int gop = 25;            // key frame every gop pictures
    int slices = 1;          // slices per picture
    bool accessUnitDelimiters = false;
    bool cabac = false;      // H.264: CABAC entropy coding, as most recorders write
    int quality = 30;        // constant quantiser-like setting (crf)
};

struct AudioOptions {
    AudioCodec codec = AudioCodec::None;
    int sampleRate = 8000;
    int toneHz = 440;
    int blockMs = 40;        // one unit per block; DVI4 frames hold 320 samples
};

// Everything about one .ssf file.
struct FileSpec {
    int channel = 0;                     // 0..63
    QDate startDate = QDate(2024, 1, 31);
    QTime startTime = QTime(12, 0, 0);
    int durationMs = 4000;               // pictures at unit times below this
    int firstFrame = 0;                  // frame counter drawn on the first picture
    int firstUnitMs = 0;                 // unit time of the first unit (all units shifted by it)
    VideoOptions video;
    AudioOptions audio;
    QByteArray cameraName = "Cam";       // raw bytes as stored
    bool cameraNameUtf8 = true;          // false: second text empty (local code page)
    int version = kCurrentVersion;       // FILE format version byte
    bool unitExtension = false;          // 0x40 extension block in every unit
    bool unitBlock = false;              // non-zero block marker with a small block
    quint8 videoStream = 0;
    quint8 audioStream = 1;
    // Order of the header records; the DATAUNIT head always comes last.
    QVector<quint32> recordOrder = {TagFile, TagVideo, TagAudio, TagAuth};
    QByteArray password;                 // non-empty: protected (AUTH switch 1)
    bool encipherKeyFrames = false;      // protection type 19 (needs a password)
    qint32 protectionValue = 0;
    bool endMarker = false;              // append a 0xFFFA0000 length after the data
    // Every n-th video unit is followed by a small unit of `otherStream`,
    // which is neither video nor audio (0: none).
    int otherStreamEvery = 0;
    quint8 otherStream = 7;
    // Pads the first unit (a key frame) with trailing zero bytes, which
    // Annex B allows, to this whole unit length (0: as encoded).
    int firstUnitLength = 0;
    // Pictures at unit times from switchAtMs on have this size (a new key
    // frame and parameter sets); the header keeps declaring the first (0: none).
    int switchAtMs = 0;
    int switchWidth = 0, switchHeight = 0;
};

// Video unit i's time since the first unit (floor(i * 1000 / rate) ms) and
// the pictures a file of durationMs holds.
qint64 videoUnitMs(const VideoOptions &video, int index);
int videoFrames(const VideoOptions &video, int durationMs);

struct KeyEntry {
    qint64 offset = 0;       // of the unit's length field
    quint32 unitTimeMs = 0;
    int hhmmss = 0;
};

struct UnitInfo {
    int fileIndex = 0;
    qint64 offset = 0;
    int length = 0;          // whole unit
    int channel = 0;
    int stream = 0;
    bool video = true;
    bool key = false;
    quint32 unitTimeMs = 0;
    int date = 0;            // yyyymmdd
    int time = 0;            // hhmmss
    int millisecond = 0;
    QByteArray payload;      // as stored (key-frame prefix enciphered when protected)
    QByteArray plain;        // before encipherment; audio: the coded bytes
};

struct FileInfo {
    QString path;
    int channel = 0;
    VideoCodec codec = VideoCodec::H264;
    int width = 0, height = 0;
    AudioCodec audio = AudioCodec::None;
    int startDate = 0, startTime = 0;  // yyyymmdd, hhmmss
    int endDate = 0, endTime = 0;      // of the last unit
    qint64 dataOffset = 0;             // first data unit
    qint64 size = 0;
    int authRecordSize = 0;            // 0 without AUTH record
    QByteArray passwordField;          // 32 bytes as stored in AUTH
    quint8 protectionFlag = 0;
    int videoUnits = 0, audioUnits = 0;
    QVector<KeyEntry> keyEntries;
    QByteArray minuteMap;              // 1440 bytes, 1 where a unit falls
    quint8 gop = 30, unitsPerSecond = 30; // as a time-table builder averages them
    QByteArray elementary;             // concatenated access units (plain)
    QVector<int> unitIndexes;          // into Manifest::units
    QVector<qint64> unitOffsets;       // of every unit, in file order
    QVector<qint64> audioUnitOffsets;  // of the audio units, in file order
    int version = kCurrentVersion;
    QString ttxPath, idxPath;
};

struct Manifest {
    QVector<FileInfo> files;
    QVector<UnitInfo> units;
    QStringList extraFiles;            // .rdx and other side files
    // JSON text (payloads as SHA-256 hex, elementary streams as sizes/hashes).
    QByteArray toJson() const;
    // The video units of one of its files, in file order.
    std::vector<const UnitInfo *> videoUnitsOf(const FileInfo &file) const;
};

// ---- low-level pieces, public so tests can check them against peers ----

// Standard Blowfish ECB encryption over big-endian 8-byte blocks; a short
// last block is completed with zero bytes.
QByteArray blowfishEncipher(const QByteArray &key, const QByteArray &data);
// The product family's built-in key, 5e6f7081.
QByteArray builtInKey();
// 32-byte password field: the password, zero-padded to 32 bytes, enciphered.
QByteArray passwordField(const QByteArray &password);

quint8 linearToALaw(qint16 sample);
quint8 linearToMuLaw(qint16 sample);
struct Dvi4State { int predicted = 0; int index = 0; };
// IMA/DVI4 codes for the samples, high nibble first, carrying the state.
QByteArray dvi4Codes(const QVector<qint16> &samples, Dvi4State &state);
// One 168-byte DVI4 frame (320 samples).
QByteArray dvi4Frame(const QVector<qint16> &samples, Dvi4State &state);
QVector<qint16> toneSamples(int sampleRate, int toneHz, qint64 firstSample, int count);

// ---- outputs ----

// Writes one recording; fills `info` and appends its units to `manifest`.
// Returns false (with `error` set) when encoding or writing fails.
bool writeRecording(const QString &path, const FileSpec &spec, Manifest &manifest,
                    QString *error = nullptr);

struct TtxOptions {
    int version = 1;                   // 0 or 1
    bool builtBeforeProtection = false;// flag 0 and offsets without the AUTH record
};
QByteArray timeTableBytes(const FileInfo &file, const FileSpec &spec, const TtxOptions &options = {});
// `repeat` > 1 writes every entry that many times (equal milliseconds).
QByteArray indexFileBytes(const FileInfo &file, const FileSpec &spec, int repeat = 1);
// Day map of up to 16 channels: maps[c] is channel c's 1440-byte map.
QByteArray recordingMapBytes(const QVector<QByteArray> &maps);

enum class Layout { Backup, Recorder, RecorderHours };

struct FolderSpec {
    Layout layout = Layout::Backup;
    int channels = 1;
    int filesPerChannel = 1;
    FileSpec base;                     // channel and start time are set per file
    int ttxVersion = 1;                // -1: no .ttx (backup layout)
    bool writeIdx = false;             // backup layout: also .idx
    bool writeRdx = true;              // recorder layouts
    // From the second file of every channel on: another size or codec.
    int switchWidth = 0, switchHeight = 0;
    bool switchCodec = false;
    // Channel c's units start c * staggerMs after its files' start (the
    // names keep the whole second); files are gapSeconds apart after their
    // length, leaving holes.
    int staggerMs = 0;
    int gapSeconds = 0;
};

// Builds a folder of recordings; file k of a channel starts k * (durationMs
// rounded up to whole seconds, plus gapSeconds) after base.startTime. Backup names: CHcc_yyyymmdd_hhmmss.ssf; recorder
// names: yyyymmdd/[hh/]hhmmsscc.ssf with yyyymmdd/yyyymmdd.rdx.
bool writeFolder(const QString &folder, const FolderSpec &spec, Manifest &manifest,
                 QString *error = nullptr);

// ---- corrupt variants ----

enum class Corruption {
    Truncate,         // keep `value` bytes
    RecordSize,       // size field of the record `tag` := value
    ContainerSize,    // container size := value
    UnknownTag,       // tag of the record `tag` := 0x12345678
    UnitLength,       // length of unit `index` := value (0, negative, > 4 MiB ...)
    EndMarker,        // length of unit `index` := 0xFFFA0000
    TtxCount,         // count field of a .ttx := value
    IdxCount,         // count field of an .idx := value
    RdxSize,          // data-size field of an .rdx := value
    StartDate,        // FILE start year/month/day := value as yyyymmdd, unchecked
    NoKeyFlags,       // clear the key flag of every unit
    TextOverrun,      // FILE text `index` (0 camera name, 1 second text): its
                      // length byte claims one byte more than the record holds
    BlockOverrun,     // unit `index`'s length cut so its block data ends one byte past it
    ExtraOverrun,     // unit `index`'s length cut so its extra data ends one byte past it
    Garbage,          // `value` pseudo-random bytes (the same for the same spot) written
                      // from unit `index`'s offset, or from `at` when set
    ZeroRun,          // `value` zero bytes written from unit `index`'s offset, or from `at`
    Cut,              // the last half of unit `index`'s bytes removed, its length left as it
                      // was: the unit is cut short and the units after it move up
    AudioGarbage,     // pseudo-random bytes over the whole of `value` audio units, from the
                      // audio unit `index` (negative: counted from the last, -1 the last)
};

struct CorruptSpec {
    Corruption kind = Corruption::Truncate;
    qint64 value = 0;
    quint32 tag = 0;
    int index = 0;
    qint64 at = -1;   // Garbage, ZeroRun: a file offset instead of a unit's
};

// Changes `bytes` (a whole file of the matching kind). `file` tells where the
// units are for .ssf kinds. Returns false when the spot does not exist.
bool corrupt(QByteArray &bytes, const FileInfo &file, const CorruptSpec &spec,
             int ttxVersion = 1, QString *error = nullptr);
// Overwrites a unit of the recording on disk with garbage, its head with
// it: what a recorder's disk error leaves. False when it cannot.
bool overwriteUnit(const FileInfo &file, const UnitInfo &unit);
// Parses "truncate:N", "record-size:video:N", "container-size:N",
// "unknown-tag:auth", "unit-length:I:N", "end-marker:I", "ttx-count:N",
// "idx-count:N", "rdx-size:N", "start-date:YYYYMMDD", "no-key-flags",
// "text-overrun:name|second", "block-overrun:I", "extra-overrun:I",
// "garbage:I:N", "zero-run:I:N" (I: a unit, or @OFFSET for a file offset), "cut:I",
// "audio-garbage:K:C" (K: an audio unit, negative from the last).
bool parseCorruption(const QString &text, CorruptSpec &out, QString *error = nullptr);

// Date helpers of the format (calendar arithmetic, no time zone).
int toDateInt(const QDate &d);
int toTimeInt(const QTime &t);

} // namespace recgen

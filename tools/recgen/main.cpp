// recgen: makes sample recordings, folders and corrupt variants.
//   recgen folder OUT [options]     backup or recorder folder
//   recgen file OUT.ssf [options]   one recording (with --ttx/--idx side files)
#include "RecGen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <cstdio>

using namespace recgen;

namespace {

// Returns 1, the exit code main uses for failure, so a check can report and leave main in a single
// return statement. The message goes to stderr, which keeps stdout free for the manifest.
int failWith(const QString &text)
{
    std::fprintf(stderr, "recgen: %s\n", qPrintable(text));
    return 1;
}

// Both flags start out false and are set only when the text has exactly two parts, so "320" fails
// and leaves w and h untouched. Lowercasing first lets "320X240" give 320 and 240 too. A part that
// is not a number writes 0 to its output before the function returns false, so callers must drop
// the values on failure.
bool parseSize(const QString &text, int &w, int &h)
{
    const QStringList p = text.toLower().split('x');
    bool a = false, b = false;
    if (p.size() == 2) {
        w = p[0].toInt(&a);
        h = p[1].toInt(&b);
    }
    return a && b;
}

// QSaveFile collects the data in a temporary file and puts it in place of path only at commit().
// If opening or writing fails, the && chain stops before the commit and a file already at path
// keeps its old content. The target folder must exist, as it is not created here.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

// Read by LeakSanitizer in sanitizer builds: libx265 3.5 keeps a few
// allocations past x265_encoder_close.
extern "C" const char *__lsan_default_suppressions()
{
    // The pattern is matched against the module, function and source names in a leak's stack, so
    // naming the library covers allocations made anywhere inside it. Further suppressions go on
    // lines of their own in this string.
    return "leak:libx265.so\n";
}

// Options are first turned into one FileSpec, then the recordings are written and the manifest
// filled. The later steps (table rewrite, corruption, elementary streams, JSON) take their paths
// and data from that manifest, so they must come after the writing. Each failure returns 1 at once
// and leaves files already written where they are.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("recgen");
    QCommandLineParser parser;
    parser.setApplicationDescription("Makes sample recordings (.ssf with .ttx/.idx/.rdx side files).");
    parser.addHelpOption();
    parser.addPositionalArgument("mode", "folder or file");
    parser.addPositionalArgument("out", "output folder, or .ssf path for file mode");
    // An option with a value name and a default can be read with value() even when it was not
    // given. Those without a default are checked with isSet() first, and those without a value
    // name are plain switches.
    const QList<QCommandLineOption> options = {
        {"channels", "Channels (folder mode).", "n", "1"},
        {"files", "Consecutive files per channel (folder mode).", "n", "1"},
        {"channel", "Channel 0..63 (file mode).", "n", "0"},
        {"codec", "h264 or hevc.", "codec", "h264"},
        {"seconds", "Length of each file in seconds.", "s", "4"},
        {"ms", "Length of each file in milliseconds (overrides --seconds).", "ms"},
        {"fps", "Pictures per second: n, or n000/1001 for NTSC rates (30000/1001: 29.97).", "n", "25"},
        {"gop", "Key frame every n pictures.", "n", "25"},
        {"size", "Picture size WxH.", "size", "320x240"},
        {"slices", "Slices per picture.", "n", "1"},
        {"cabac", "H.264 with CABAC entropy coding."},
        {"aud", "Write access-unit delimiters."},
        {"audio", "none, alaw, ulaw or dvi4.", "codec", "none"},
        {"start", "Start time yyyy-MM-ddTHH:mm:ss.", "time", "2024-01-31T12:00:00"},
        {"name", "Camera name (UTF-8).", "name"},
        {"local-name", "Store the camera name as legacy code-page bytes (empty second text)."},
        {"password", "Protect with this password (test passwords only: visible to other users).", "p"},
        {"password-file", "Protect with the password in this file (first line).", "file"},
        {"encipher-key-frames", "Protection type 19: encipher key-frame prefixes."},
        {"format-version", "FILE format version byte (below 30: old 2-byte unit lengths).", "n", "30"},
        {"extension", "Data units with the extension block."},
        {"unit-block", "Data units with a non-empty block."},
        {"order", "Header record order, e.g. auth,audio,video,file,iframe,event,videoex.", "list"},
        {"end-marker", "Append a 0xFFFA0000 end marker after the units."},
        {"other-stream-every", "After every n-th picture add a unit of a stream that is neither video nor audio.", "n", "0"},
        {"first-unit-length", "Pad the first unit (a key frame) to this whole length in bytes.", "n", "0"},
        {"ttx", "Time table version 0 or 1, or none.", "v", "1"},
        {"ttx-before-protection", "Time table written before protection (flag 0, offsets without AUTH)."},
        {"idx", "Also write .idx files in the backup layout / file mode."},
        {"layout", "backup, recorder or recorder-hours.", "layout", "backup"},
        {"no-rdx", "No .rdx day map in the recorder layouts."},
        {"switch-size", "Second and later files of a channel get this size.", "size"},
        {"switch-within", "Pictures from this unit time on get another size in the same file, e.g. 10000:640x360.",
         "ms:size"},
        {"switch-codec", "Second and later files of a channel use the other codec."},
        {"first-unit-ms", "Unit time of the first unit: units start this long after the file's whole second.", "ms", "0"},
        {"stagger-ms", "Folder mode: channel c's units start c times this long after its files' start.", "ms", "0"},
        {"gap", "Folder mode: seconds without recording between a channel's files.", "s", "0"},
        {"corrupt", "Damage the first recording or its side file: truncate:N, record-size:TAG:N, "
                    "container-size:N, unknown-tag:TAG, unit-length:I:N, end-marker:I, ttx-count:N, "
                    "idx-count:N, rdx-size:N, start-date:YYYYMMDD, no-key-flags, text-overrun:name|second, "
                    "block-overrun:I, extra-overrun:I, garbage:I|@OFFSET:N, zero-run:I|@OFFSET:N, cut:I, "
                    "audio-garbage:K:C (C audio units from the K-th, -1 the last).", "kind"},
        {"manifest", "Write the manifest as JSON to this file (- for standard output).", "file"},
        {"es-dir", "Write each file's raw elementary stream (.h264/.hevc) into this folder.", "dir"},
    };
    parser.addOptions(options);
    // Ends the program itself on --help or on an unknown option, so the code below deals only with
    // known options.
    parser.process(app);

    const QStringList pos = parser.positionalArguments();
    if (pos.size() != 2 || (pos[0] != "folder" && pos[0] != "file"))
        return failWith("usage: recgen folder|file OUT [options] (see --help)");
    const bool folderMode = pos[0] == "folder";
    const QString out = pos[1];

    FileSpec base;
    bool ok = true;
    // Any text other than hevc maps to H.264 here, and the check on the next line is what turns
    // away unknown names.
    base.video.codec = parser.value("codec").toLower() == "hevc" ? VideoCodec::HEVC : VideoCodec::H264;
    if (!QStringList{"h264", "hevc"}.contains(parser.value("codec").toLower()))
        return failWith("unknown codec " + parser.value("codec"));
    // --seconds may be fractional, so 1.5 becomes 1500 ms, while --ms must be a whole number. A
    // length below one millisecond, such as 0.0005 s, truncates to 0 and is refused by the check
    // that follows.
    base.durationMs = parser.isSet("ms") ? parser.value("ms").toInt(&ok) : int(parser.value("seconds").toDouble(&ok) * 1000);
    if (!ok || base.durationMs <= 0)
        return failWith("bad length");
    // "30000/1001" is stored as fps 30 with ntsc set, and "25" as fps 25. Other fractions such as
    // "30/1" or "29970/1001" yield 0, as does text that is not a number, so the single check for a
    // positive rate catches them all.
    const QStringList rate = parser.value("fps").split('/');
    if (rate.size() == 2 && rate[1] == "1001" && rate[0].toInt() % 1000 == 0) {
        base.video.fps = rate[0].toInt() / 1000;
        base.video.ntsc = true;
    } else {
        base.video.fps = rate.size() == 1 ? rate[0].toInt() : 0;
    }
    if (base.video.fps <= 0)
        return failWith("bad rate " + parser.value("fps"));
    // "10000:640x360" gives switchAtMs 10000 and a size of 640 by 360. The part count is tested
    // first because the later conditions index into the list. A time of 0 is refused along with
    // text that does not parse.
    if (parser.isSet("switch-within")) {
        const QStringList parts = parser.value("switch-within").split(':');
        if (parts.size() != 2 || parts[0].toInt() <= 0
            || !parseSize(parts[1], base.switchWidth, base.switchHeight))
            return failWith("bad switch-within " + parser.value("switch-within"));
        base.switchAtMs = parts[0].toInt();
    }
    base.video.gop = parser.value("gop").toInt();
    base.video.slices = parser.value("slices").toInt();
    base.video.accessUnitDelimiters = parser.isSet("aud");
    base.video.cabac = parser.isSet("cabac");
    if (!parseSize(parser.value("size"), base.video.width, base.video.height))
        return failWith("bad size " + parser.value("size"));
    // With "none" no branch assigns a codec, so base.audio keeps the value FileSpec starts with.
    const QString audio = parser.value("audio").toLower();
    if (audio == "alaw")
        base.audio.codec = AudioCodec::ALaw;
    else if (audio == "ulaw")
        base.audio.codec = AudioCodec::MuLaw;
    else if (audio == "dvi4")
        base.audio.codec = AudioCodec::Dvi4;
    else if (audio != "none")
        return failWith("unknown audio codec " + audio);
    const QDateTime start = QDateTime::fromString(parser.value("start"), Qt::ISODate);
    if (!start.isValid())
        return failWith("bad start time");
    base.startDate = start.date();
    base.startTime = start.time();
    if (parser.isSet("name"))
        base.cameraName = parser.value("name").toUtf8();
    base.cameraNameUtf8 = !parser.isSet("local-name");
    // The file takes precedence when both password options are given. trimmed() removes the line
    // ending but also blanks around the password, whereas --password keeps them. Bytes from the
    // file are used as they stand, and text from the command line is encoded as UTF-8.
    if (parser.isSet("password-file")) {
        QFile f(parser.value("password-file"));
        if (!f.open(QIODevice::ReadOnly))
            return failWith("cannot read the password file");
        base.password = f.readLine().trimmed();
    } else if (parser.isSet("password")) {
        base.password = parser.value("password").toUtf8();
    }
    base.encipherKeyFrames = parser.isSet("encipher-key-frames");
    base.version = parser.value("format-version").toInt();
    base.unitExtension = parser.isSet("extension");
    base.unitBlock = parser.isSet("unit-block");
    base.endMarker = parser.isSet("end-marker");
    base.otherStreamEvery = parser.value("other-stream-every").toInt();
    base.firstUnitLength = parser.value("first-unit-length").toInt();
    base.firstUnitMs = parser.value("first-unit-ms").toInt();
    if (parser.isSet("order")) {
        static const QMap<QString, quint32> tags = {{"file", TagFile}, {"video", TagVideo}, {"audio", TagAudio},
            {"auth", TagAuth}, {"iframe", TagIFrame}, {"event", TagEvent}, {"videoex", TagVideoEx}};
        // The given list replaces the default order instead of extending it, so a record left out
        // of --order is absent from recordOrder. Empty items are skipped and a repeated name is
        // added again.
        base.recordOrder.clear();
        for (const QString &t : parser.value("order").toLower().split(',', Qt::SkipEmptyParts)) {
            if (!tags.contains(t))
                return failWith("unknown record " + t);
            base.recordOrder.append(tags.value(t));
        }
    }
    // -1 stands for no time table. File mode tests for it with ttxVersion >= 0.
    int ttxVersion = 1;
    if (parser.value("ttx") == "none")
        ttxVersion = -1;
    else if (parser.value("ttx") == "0")
        ttxVersion = 0;
    else if (parser.value("ttx") != "1")
        return failWith("--ttx takes 0, 1 or none");

    CorruptSpec damage;
    const bool corruptSet = parser.isSet("corrupt");
    QString error;
    // Parsed before any output is made, so a mistyped corruption ends the run without leaving
    // files behind.
    if (corruptSet && !parseCorruption(parser.value("corrupt"), damage, &error))
        return failWith(error);

    Manifest manifest;
    if (folderMode) {
        FolderSpec fs;
        // base is copied here, so it must be complete by now. --channel is read only in file mode.
        fs.base = base;
        fs.channels = parser.value("channels").toInt();
        fs.filesPerChannel = parser.value("files").toInt();
        fs.ttxVersion = ttxVersion;
        fs.writeIdx = parser.isSet("idx");
        fs.writeRdx = !parser.isSet("no-rdx");
        const QString layout = parser.value("layout");
        if (layout == "recorder")
            fs.layout = Layout::Recorder;
        else if (layout == "recorder-hours")
            fs.layout = Layout::RecorderHours;
        else if (layout != "backup")
            return failWith("unknown layout " + layout);
        if (parser.isSet("switch-size") && !parseSize(parser.value("switch-size"), fs.switchWidth, fs.switchHeight))
            return failWith("bad switch size");
        fs.switchCodec = parser.isSet("switch-codec");
        fs.staggerMs = parser.value("stagger-ms").toInt();
        fs.gapSeconds = parser.value("gap").toInt();
        if (fs.staggerMs < 0 || fs.gapSeconds < 0)
            return failWith("stagger and gap take values of 0 or more");
        if (!writeFolder(out, fs, manifest, &error))
            return failWith(error);
        // writeFolder has already written the tables, so they are built again from the manifest
        // entries with the other option and replace the files on disk.
        if (parser.isSet("ttx-before-protection")) {
            for (const FileInfo &f : manifest.files) {
                if (f.ttxPath.isEmpty())
                    continue;
                FileSpec s = base;
                s.cameraName = base.cameraName;
                TtxOptions o;
                o.version = ttxVersion;
                o.builtBeforeProtection = true;
                QFile old(f.ttxPath);
                // Keep the name already written: rebuild with the name bytes of that table.
                if (!old.open(QIODevice::ReadOnly))
                    return failWith("cannot reread " + f.ttxPath);
                const QByteArray bytes = old.readAll();
                // Closed before writeBytes replaces the same path, because Windows does not let an
                // open file be replaced.
                old.close();
                // The name is stored as a length byte followed by its bytes, with the length at
                // offset 6 in version 1 and 5 in version 0. In a version 1 table with length 4,
                // the name is bytes 7 to 10. The quint8 cast keeps a length above 127 from turning
                // negative where char is signed.
                const int nameAt = ttxVersion == 1 ? 6 : 5;
                s.cameraName = bytes.mid(nameAt + 1, quint8(bytes[nameAt]));
                s.cameraNameUtf8 = true;
                if (!writeBytes(f.ttxPath, timeTableBytes(f, s, o)))
                    return failWith("cannot write " + f.ttxPath);
            }
        }
    } else {
        base.channel = parser.value("channel").toInt();
        if (!writeRecording(out, base, manifest, &error))
            return failWith(error);
        // A reference, not a copy: the side file paths set below have to reach the manifest, where
        // the corruption step looks them up.
        FileInfo &f = manifest.files.last();
        // Cuts "ssf" but keeps the dot, so "a.ssf" gives "a." and then "a.ttx". The stem is used
        // only after the ending has been checked; for another ending no side files are written.
        const QString stem = out.left(out.size() - 3);
        if (ttxVersion >= 0 && out.endsWith(".ssf", Qt::CaseInsensitive)) {
            TtxOptions o;
            o.version = ttxVersion;
            o.builtBeforeProtection = parser.isSet("ttx-before-protection");
            f.ttxPath = stem + "ttx";
            if (!writeBytes(f.ttxPath, timeTableBytes(f, base, o)))
                return failWith("cannot write " + f.ttxPath);
        }
        if (parser.isSet("idx") && out.endsWith(".ssf", Qt::CaseInsensitive)) {
            f.idxPath = stem + "idx";
            if (!writeBytes(f.idxPath, indexFileBytes(f, base)))
                return failWith("cannot write " + f.idxPath);
        }
    }

    // Runs after the side files are written, so those tables still describe the undamaged
    // recording. Only one file is changed: the first recording or one of its side files.
    if (corruptSet) {
        const FileInfo &f = manifest.files.first();
        QString target = f.path;
        if (damage.kind == Corruption::TtxCount)
            target = f.ttxPath;
        else if (damage.kind == Corruption::IdxCount)
            target = f.idxPath;
        else if (damage.kind == Corruption::RdxSize)
            target = manifest.extraFiles.value(0);
        if (target.isEmpty())
            return failWith("no file for that corruption");
        QFile in(target);
        if (!in.open(QIODevice::ReadOnly))
            return failWith("cannot read " + target);
        QByteArray bytes = in.readAll();
        in.close();
        // The damage is done in memory, so if corrupt() fails the file on disk stays as it was.
        // The manifest entry is passed as const, which leaves the elementary stream written below
        // undamaged.
        if (!corrupt(bytes, f, damage, ttxVersion, &error))
            return failWith(error);
        if (!writeBytes(target, bytes))
            return failWith("cannot write " + target);
    }

    if (parser.isSet("es-dir")) {
        const QString dir = parser.value("es-dir");
        QDir().mkpath(dir);
        for (int i = 0; i < manifest.files.size(); ++i) {
            const FileInfo &f = manifest.files[i];
            // The codec is taken from the manifest entry because --switch-codec can make it differ
            // between files of one run. Passing all three texts to a single arg() call keeps a
            // "%2" within the folder name from being replaced as a placeholder.
            const QString name = QString("%1/%2.%3").arg(dir, QFileInfo(f.path).completeBaseName(),
                                                         f.codec == VideoCodec::HEVC ? "hevc" : "h264");
            if (!writeBytes(name, f.elementary))
                return failWith("cannot write " + name);
        }
    }
    // Left until last so that the side file paths are already filled in.
    if (parser.isSet("manifest")) {
        const QByteArray json = manifest.toJson();
        if (parser.value("manifest") == "-")
            std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        else if (!writeBytes(parser.value("manifest"), json))
            return failWith("cannot write the manifest");
    }
    return 0;
}

// Whole pictures over random cases: recordings generated from a seed
// (codec, rate, key-frame distance, sound, one to three chained files),
// damaged at random in one to three places, exported to an AVI as the
// batch converter does. Every picture of the AVI is checked against
// ffmpeg's decode of the undamaged streams: it is the clean picture of its
// time, or a stand-in (an earlier clean picture, or black) inside a stretch
// the export names. A picture that matches neither was decoded from damage
// and written.
//
// WHOLE_SEED (first seed, default 1) and WHOLE_COUNT (default 24) run any
// number of cases; each case prints one line with its seed, its codec, its
// damage and its verdict, for figures over many.

#include "ProbeFixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

namespace whole_picture_test {

using namespace probetest;

namespace {

constexpr int kWidth = 160, kHeight = 120;

// Gray pictures of kWidth x kHeight decoded by ffmpeg.
std::vector<QByteArray> decodedGray(const QStringList &input)
{
    const auto r = testsupport::runProcess(
        "ffmpeg", QStringList{"-v", "error", "-nostdin"} + input
                      + QStringList{"-s", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "-pix_fmt", "gray",
                                    "-f", "rawvideo", "-"});
    std::vector<QByteArray> out;
    const int size = kWidth * kHeight;
    for (int at = 0; at + size <= r.standardOutput.size(); at += size)
        out.push_back(r.standardOutput.mid(at, size));
    return out;
}

double difference(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 255;
    qint64 sum = 0;
    for (int i = 0; i < a.size(); ++i)
        sum += std::abs(int(quint8(a[i])) - int(quint8(b[i])));
    return double(sum) / a.size();
}

// Pixels more than 40 grey levels apart. Encoding a picture into the AVI
// leaves at most some 20 of 19,200 so (measured); a block decoded from
// damage in a picture that is otherwise the one before it, 65 and more.
int wrongPixels(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return int(a.size());
    int count = 0;
    for (int i = 0; i < a.size(); ++i)
        count += std::abs(int(quint8(a[i])) - int(quint8(b[i]))) > 40 ? 1 : 0;
    return count;
}
constexpr int kFewWrongPixels = 40;
// An AVI picture against a clean one, after encoding: near on average.
constexpr double kSame = 5.0;

// Whether an AVI picture is the earlier clean picture `earlier` stood in.
// A picture decoded from damage often keeps most of the one before it,
// near on average; but its damage is blocks gone wrong, where an encoded
// stand-in's loss is spread thin.
bool standsInFor(const QByteArray &picture, const QByteArray &earlier)
{
    return difference(picture, earlier) < kSame && wrongPixels(picture, earlier) <= kFewWrongPixels;
}

// Whether an AVI picture is the clean picture of its own time. Encoding
// it again leaves it near on average. Where damage can reach, a picture
// decoded from the damage can be near on average too (blocks gone wrong in
// a picture otherwise right), so there it must be near pixel by pixel as
// well, as a stand-in must. Where no damage reaches, the encoder's own loss
// alone can leave more wrong pixels than that (up to 65 measured, in a run
// of predicted pictures after a stand-in), and the mean decides.
bool countsClean(const QByteArray &picture, const QByteArray &clean, bool damageReaches)
{
    return difference(picture, clean) < kSame && (!damageReaches || wrongPixels(picture, clean) <= kFewWrongPixels);
}

// The pictures damage can reach: each damaged picture and those after it
// up to the next key picture.
std::vector<bool> reachOf(const std::vector<int> &damaged, const std::vector<const recgen::UnitInfo *> &units)
{
    std::vector<bool> reach(units.size(), false);
    for (int d : damaged)
        for (size_t k = size_t(std::max(0, d)); k < units.size() && (int(k) == d || !units[k]->key); ++k)
            reach[k] = true;
    return reach;
}

// The same picture written again: a run of stand-ins of one picture, each
// encoded over the one before it, differs from it by next to nothing
// (measured where its clean picture alone would not take it: 2 pixels and
// 1.2 levels on average at most), though the encoder's loss over the run
// can take it further from the clean picture than a first stand-in may go
// (45 pixels). Stricter than a stand-in against its clean picture: a
// picture decoded from damage can keep all but some 30 pixels of an AVI
// frame.
constexpr int kAgainWrongPixels = 8;
constexpr double kAgainSame = 2.0;

// Whether the AVI picture in `slot` is an earlier picture stood in: near
// an earlier clean picture, or the stand-in in the slot before it written
// again. `stoodIn`: the slots before it found to hold stand-ins.
bool standsInForAnEarlier(const std::vector<QByteArray> &got, int slot, const std::vector<QByteArray> &clean,
                          const std::vector<bool> &stoodIn)
{
    const QByteArray &picture = got[size_t(slot)];
    if (slot > 0 && stoodIn[size_t(slot - 1)] && difference(picture, got[size_t(slot - 1)]) < kAgainSame
        && wrongPixels(picture, got[size_t(slot - 1)]) <= kAgainWrongPixels)
        return true;
    for (int k = slot - 1; k >= 0; --k)
        if (standsInFor(picture, clean[size_t(k)]))
            return true;
    return false;
}

enum class Damage { PartZeros, PartNoise, UnitZeros, UnitNoise, Audio, Length, Cut };
const char *const kDamageNames[] = {"part-zeros", "part-noise", "unit-zeros", "unit-noise",
                                    "audio",      "length",     "cut"};

struct Place {
    Damage kind;
    int file = 0;
    recgen::CorruptSpec spec;
    qint64 at = 0; // for applying in falling offset order
    bool toTheEnd = false; // a run over the rest of a payload
};

struct Case {
    quint32 seed = 0;
    recgen::FolderSpec folder;
    std::vector<Place> places;
    std::string describe() const
    {
        std::ostringstream out;
        out << "seed=" << seed << " codec=" << (folder.base.video.codec == recgen::VideoCodec::HEVC ? "hevc" : "h264")
            << " fps=" << folder.base.video.fps << " gop=" << folder.base.video.gop
            << " audio=" << (folder.base.audio.codec == recgen::AudioCodec::None ? 0 : 1)
            << " files=" << folder.filesPerChannel << " damage=";
        for (size_t i = 0; i < places.size(); ++i)
            out << (i ? "," : "") << kDamageNames[int(places[i].kind)] << (places[i].toTheEnd ? "-to-end" : "")
                << "@" << places[i].file << ":"
                << places[i].at << "+" << places[i].spec.value;
        return out.str();
    }
    bool has(Damage kind) const
    {
        return std::any_of(places.begin(), places.end(), [&](const Place &p) { return p.kind == kind; });
    }
};

recgen::FolderSpec recordingOf(std::mt19937 &random)
{
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.filesPerChannel = pick(1, 3);
    spec.base = smallSpec(0, 2000, kWidth, kHeight, 10);
    spec.base.startTime = QTime(10, 0, 0);
    spec.base.video.codec = pick(0, 1) ? recgen::VideoCodec::HEVC : recgen::VideoCodec::H264;
    static const int rates[] = {10, 12, 15, 25};
    spec.base.video.fps = rates[pick(0, 3)];
    spec.base.video.gop = std::max(2, spec.base.video.fps * pick(2, 8) / 4);
    spec.base.audio.codec = pick(0, 2) == 0 ? recgen::AudioCodec::ALaw : recgen::AudioCodec::None;
    return spec;
}

// One to three places of damage over the written files.
std::vector<Place> damageOf(std::mt19937 &random, const recgen::Manifest &manifest, bool audio)
{
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    std::vector<Place> places;
    const int count = pick(1, 3);
    for (int n = 0; n < count; ++n) {
        Place place;
        place.file = pick(0, manifest.files.size() - 1);
        const recgen::FileInfo &file = manifest.files[place.file];
        std::vector<const recgen::UnitInfo *> video = manifest.videoUnitsOf(file);
        std::vector<const recgen::UnitInfo *> sound;
        for (int i : file.unitIndexes)
            if (!manifest.units[i].video)
                sound.push_back(&manifest.units[i]);
        // The last unit of a file is another matter (the reader's).
        const recgen::UnitInfo &unit = *video[size_t(pick(0, int(video.size()) - 2))];
        const qint64 payloadAt = unit.offset + unit.length - unit.payload.size();
        place.kind = Damage(pick(0, audio && !sound.empty() ? 6 : 5));
        if (place.kind == Damage::Audio && (!audio || sound.empty()))
            place.kind = Damage::PartNoise;
        switch (place.kind) {
        case Damage::PartZeros:
        case Damage::PartNoise: {
            const int from = pick(0, unit.payload.size() - 4);
            place.spec.kind = place.kind == Damage::PartZeros ? recgen::Corruption::ZeroRun : recgen::Corruption::Garbage;
            place.spec.at = payloadAt + from;
            place.spec.value = pick(4, std::max(4, std::min(600, int(unit.payload.size()) - from)));
            place.toTheEnd = from + place.spec.value >= unit.payload.size();
            break;
        }
        case Damage::UnitZeros:
        case Damage::UnitNoise: {
            place.spec.kind = place.kind == Damage::UnitZeros ? recgen::Corruption::ZeroRun : recgen::Corruption::Garbage;
            place.spec.at = unit.offset;
            place.spec.value = unit.length;
            // A run of units at times.
            const auto next = std::find(video.begin(), video.end(), &unit) + 1;
            if (pick(0, 2) == 0 && next + 1 < video.end())
                place.spec.value = (*next)->offset + (*next)->length - unit.offset;
            break;
        }
        case Damage::Audio: {
            const recgen::UnitInfo &a = *sound[size_t(pick(0, int(sound.size()) - 1))];
            place.spec.kind = recgen::Corruption::Garbage;
            place.spec.at = a.offset + a.length - a.payload.size();
            place.spec.value = a.payload.size();
            break;
        }
        case Damage::Length:
            place.spec.kind = recgen::Corruption::UnitLength;
            place.spec.index = int(file.unitOffsets.indexOf(unit.offset));
            place.spec.value = pick(0, 1) ? unit.length + pick(1, 300) : unit.length / 2;
            break;
        case Damage::Cut:
            place.spec.kind = recgen::Corruption::Cut;
            place.spec.index = int(file.unitOffsets.indexOf(unit.offset));
            break;
        }
        place.at = place.spec.at >= 0 ? place.spec.at : file.unitOffsets[place.spec.index];
        // One place per unit: a second would change what the first left.
        const bool overlaps = std::any_of(places.begin(), places.end(), [&](const Place &p) {
            return p.file == place.file && std::abs(p.at - place.at) < 2048;
        });
        if (!overlaps)
            places.push_back(place);
    }
    return places;
}

QString stampText(const recgen::UnitInfo &u)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(u.date / 10000)
        .arg(u.date / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(u.date % 100, 2, 10, QLatin1Char('0'))
        .arg(u.time / 10000, 2, 10, QLatin1Char('0'))
        .arg(u.time / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(u.time % 100, 2, 10, QLatin1Char('0'))
        .arg(u.millisecond, 3, 10, QLatin1Char('0'));
}

// The stretches an export's summary names as damaged.
QJsonArray stretchesOf(const ProbeRun &run)
{
    QJsonArray stretches;
    for (const QJsonObject &line : run.ofType("summary"))
        stretches = line.value("damaged").toArray();
    return stretches;
}

// The recordings an export names left out of the channel with a reason.
QStringList leftOutOf(const ProbeRun &run)
{
    QStringList names;
    for (const QJsonObject &line : run.ofType("summary"))
        for (const QJsonValue &v : line.value("left_out").toArray())
            if (!v.toObject().value("reason").toString().isEmpty())
                names << QFileInfo(v.toObject().value("path").toString()).fileName();
    return names;
}

// Each frame written against the clean decode: a clean picture, or a
// stand-in (black or an earlier clean picture) inside a named stretch.
// The stamp covers a strip of the picture: near, not equal. `reach`: the
// pictures damage can reach (none when empty).
void checkFrames(const std::vector<QByteArray> &got, int pictures, const std::vector<QByteArray> &clean,
                 const std::vector<const recgen::UnitInfo *> &units, const QJsonArray &stretches,
                 std::vector<int> &wrong, std::vector<int> &unnamed, const std::vector<bool> &reach = {})
{
    const auto named = [&](const QString &t) {
        return std::any_of(stretches.begin(), stretches.end(), [&](const QJsonValue &v) {
            const QJsonObject s = v.toObject();
            return (s.value("from").isNull() || s.value("from").toString() <= t)
                   && (s.value("to").isNull() || t <= s.value("to").toString());
        });
    };
    const QByteArray black(kWidth * kHeight, char(0));
    const int written = std::min(int(got.size()), pictures);
    std::vector<bool> stoodIn(size_t(std::max(0, written)), false);
    for (int slot = 0; slot < written; ++slot) {
        const QByteArray &picture = got[size_t(slot)];
        if (countsClean(picture, clean[size_t(slot)], size_t(slot) < reach.size() && reach[size_t(slot)]))
            continue;
        const bool standIn = difference(picture, black) < 2.0 || standsInForAnEarlier(got, slot, clean, stoodIn);
        stoodIn[size_t(slot)] = standIn;
        if (!standIn)
            wrong.push_back(slot);
        else if (!named(stampText(*units[size_t(slot)])))
            unnamed.push_back(slot);
    }
}

struct Verdict {
    bool ran = false;
    std::vector<int> wrong;   // slots holding a picture decoded from damage
    std::vector<int> unnamed; // slots holding a stand-in outside every named stretch
    int frames = 0, pictures = 0;
    std::string error;
    // Noise inside an HEVC picture, or zeros over the rest of its data
    // (which look like padding): the decoder does not see them, nor does
    // the structure; measured, not required.
    bool hevcUnseen = false;
    // Every key frame was damaged, so no picture is whole: an export that
    // writes nothing and says so is right.
    bool noneWhole = false;
    // h264, hevc (zeros, whole units, lengths, cuts, sound), h264-noise
    // (noise inside a picture), hevc-noise (noise or zeros to the end
    // inside a picture).
    std::string group;
    bool toldNothing = false; // the export wrote nothing and said so
    bool right() const
    {
        if (toldNothing)
            return noneWhole;
        return ran && error.empty() && wrong.empty() && unnamed.empty() && frames == pictures;
    }
};

// Whether damage covers some byte of every key frame of the recording.
bool everyKeyFrameDamaged(const recgen::Manifest &manifest, const std::vector<Place> &places)
{
    for (int f = 0; f < manifest.files.size(); ++f) {
        for (const recgen::UnitInfo *unit : manifest.videoUnitsOf(manifest.files[f])) {
            if (!unit->key)
                continue;
            const bool hit = std::any_of(places.begin(), places.end(), [&](const Place &p) {
                if (p.file != f)
                    return false;
                if (p.kind == Damage::Length || p.kind == Damage::Cut)
                    return p.at == unit->offset;
                return p.spec.at < unit->offset + unit->length && unit->offset < p.spec.at + p.spec.value;
            });
            if (!hit)
                return false;
        }
    }
    return true;
}

Verdict runCase(quint32 seed)
{
    Verdict verdict;
    std::mt19937 random(seed);
    Case c;
    c.seed = seed;
    c.folder = recordingOf(random);
    QTemporaryDir dir;
    // WHOLE_KEEP=1 keeps a case's recording and export to look at.
    dir.setAutoRemove(!std::getenv("WHOLE_KEEP"));
    const QString folder = dir.filePath("rec");
    recgen::Manifest manifest;
    QString error;
    if (!recgen::writeFolder(folder, c.folder, manifest, &error)) {
        verdict.error = "recgen: " + error.toStdString();
        return verdict;
    }
    c.places = damageOf(random, manifest, c.folder.base.audio.codec != recgen::AudioCodec::None);
    verdict.hevcUnseen = c.folder.base.video.codec == recgen::VideoCodec::HEVC
                         && std::any_of(c.places.begin(), c.places.end(), [](const Place &p) {
                                return p.kind == Damage::PartNoise || (p.kind == Damage::PartZeros && p.toTheEnd);
                            });
    if (c.folder.base.video.codec == recgen::VideoCodec::H264)
        verdict.group = c.has(Damage::PartNoise) ? "h264-noise" : "h264";
    else
        verdict.group = verdict.hevcUnseen ? "hevc-noise" : "hevc";

    // The clean pictures of the channel, in time order.
    std::vector<const recgen::UnitInfo *> units;
    std::vector<QByteArray> clean;
    for (int f = 0; f < manifest.files.size(); ++f) {
        const auto video = manifest.videoUnitsOf(manifest.files[f]);
        units.insert(units.end(), video.begin(), video.end());
        const QString es = dir.filePath(QStringLiteral("clean%1.es").arg(f));
        writeFile(es, manifest.files[f].elementary);
        const auto pictures = decodedGray(
            {"-f", c.folder.base.video.codec == recgen::VideoCodec::HEVC ? "hevc" : "h264", "-i", es});
        clean.insert(clean.end(), pictures.begin(), pictures.end());
    }
    verdict.pictures = int(units.size());
    if (clean.size() != units.size()) {
        verdict.error = "clean decode";
        return verdict;
    }

    for (int f = 0; f < manifest.files.size(); ++f) {
        std::vector<Place> here;
        for (const Place &p : c.places)
            if (p.file == f)
                here.push_back(p);
        if (here.empty())
            continue;
        // From the end back: a cut moves the units after it.
        std::sort(here.begin(), here.end(), [](const Place &a, const Place &b) { return a.at > b.at; });
        QByteArray bytes = readAll(manifest.files[f].path);
        for (const Place &p : here)
            recgen::corrupt(bytes, manifest.files[f], p.spec);
        writeFile(manifest.files[f].path, bytes);
    }

    const QString out = dir.filePath("out.avi");
    const ProbeRun run = runProbe({"export", folder, "--channel", "0", "--avi", out});
    std::printf("[ case ] %s", c.describe().c_str());
    // A recording whose table cannot be used (its key frames damaged) is
    // left out of the channel: named, the export is incomplete, and the
    // rest is checked against the recordings kept; with none kept, nothing
    // is exported and the export says so.
    const QStringList leftOut = leftOutOf(run);
    if (!leftOut.isEmpty()) {
        std::printf(" left-out=%s", qPrintable(leftOut.join(',')));
        if ((!run.standardError.contains("export incomplete") && !run.standardError.contains("nothing exported"))
            || !run.standardError.contains(leftOut[0].toUtf8())) {
            verdict.error = "left out unnamed on standard error: " + run.standardError.toStdString();
            std::printf(" verdict=WRONG\n");
            return verdict;
        }
        std::vector<const recgen::UnitInfo *> keptUnits;
        std::vector<QByteArray> keptClean;
        for (size_t k = 0; k < units.size(); ++k)
            if (!leftOut.contains(QFileInfo(manifest.files[units[k]->fileIndex].path).fileName())) {
                keptUnits.push_back(units[k]);
                keptClean.push_back(clean[k]);
            }
        units = keptUnits;
        clean = keptClean;
        verdict.pictures = int(units.size());
    }
    if (run.exitCode != 0 && (leftOut.isEmpty() || units.empty())) {
        verdict.noneWhole = everyKeyFrameDamaged(manifest, c.places);
        verdict.toldNothing = run.standardError.contains("nothing exported") && !QFileInfo::exists(out);
        if (!verdict.toldNothing)
            verdict.error = "export failed: " + run.standardError.toStdString();
        std::printf(" nothing-exported verdict=%s\n", verdict.right() ? "right" : "WRONG");
        std::fflush(stdout);
        return verdict;
    }
    verdict.ran = true;
    const std::vector<QByteArray> got = decodedGray({"-i", out});
    verdict.frames = int(got.size());
    std::vector<int> damagedPictures;
    for (const Place &p : c.places) {
        if (p.kind == Damage::Audio)
            continue;
        const qint64 end = p.kind == Damage::Length || p.kind == Damage::Cut ? p.at + 1 : p.spec.at + p.spec.value;
        for (size_t k = 0; k < units.size(); ++k)
            if (units[k]->fileIndex == p.file && units[k]->offset < end && p.at < units[k]->offset + units[k]->length)
                damagedPictures.push_back(int(k));
    }
    checkFrames(got, verdict.pictures, clean, units, stretchesOf(run), verdict.wrong, verdict.unnamed,
                reachOf(damagedPictures, units));
    std::printf(" frames=%d/%d wrong=%zu unnamed=%zu verdict=%s", verdict.frames, verdict.pictures,
                verdict.wrong.size(), verdict.unnamed.size(), verdict.right() ? "right" : "WRONG");
    if (!verdict.wrong.empty())
        std::printf(" first-wrong=%d at %s", verdict.wrong[0], qPrintable(stampText(*units[size_t(verdict.wrong[0])])));
    if (std::getenv("WHOLE_KEEP"))
        std::printf(" kept=%s", qPrintable(dir.path()));
    std::printf("\n");
    std::fflush(stdout);
    return verdict;
}

quint32 envNumber(const char *name, quint32 fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? quint32(std::strtoul(value, nullptr, 10)) : fallback;
}

std::string listed(const std::vector<int> &list)
{
    std::ostringstream out;
    for (size_t i = 0; i < list.size() && i < 12; ++i)
        out << (i ? " " : "") << list[i];
    return out.str();
}

Verdict expectRight(quint32 seed)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Verdict v = runCase(seed);
    EXPECT_TRUE(v.error.empty()) << v.error;
    if (v.toldNothing) {
        EXPECT_TRUE(v.noneWhole) << "nothing exported, but a key frame was whole";
        return v;
    }
    if (!v.hevcUnseen) {
        EXPECT_EQ(listed(v.wrong), "") << "pictures written from damage";
    }
    EXPECT_EQ(listed(v.unnamed), "") << "stand-ins outside a named stretch";
    EXPECT_EQ(v.frames, v.pictures) << "time not kept";
    return v;
}

// Figures over the cases run, by group: printed for runs of many.
struct Figures {
    struct Row {
        int cases = 0, right = 0, wrongPictures = 0, timeLost = 0, unnamed = 0, nothing = 0, failed = 0;
    };
    std::map<std::string, Row> rows;
    void add(const std::string &group, const Verdict &v)
    {
        Row &r = rows[group];
        ++r.cases;
        r.right += v.right() ? 1 : 0;
        r.nothing += v.toldNothing ? 1 : 0;
        r.failed += !v.toldNothing && !v.error.empty() ? 1 : 0;
        r.wrongPictures += v.wrong.empty() ? 0 : 1;
        r.unnamed += v.unnamed.empty() ? 0 : 1;
        r.timeLost += v.ran && v.frames != v.pictures ? 1 : 0;
    }
    void print() const
    {
        std::printf("[ table ] %-22s %6s %6s %7s %9s %8s %8s %7s\n", "group", "cases", "right", "wrong", "time-lost",
                    "unnamed", "nothing", "failed");
        for (const auto &[group, r] : rows)
            std::printf("[ table ] %-22s %6d %6d %7d %9d %8d %8d %7d\n", group.c_str(), r.cases, r.right,
                        r.wrongPictures, r.timeLost, r.unnamed, r.nothing, r.failed);
        std::fflush(stdout);
    }
};

} // namespace

// The checker itself, on pictures made here: a picture that keeps most of
// an earlier clean one but holds a block decoded from damage is no
// stand-in, even inside a named stretch and near on average; nor is its own
// time's picture with such a block clean where damage reaches, though the
// encoder's loss spread over as many pixels is where no damage reaches. A
// stand-in written again after a stand-in may drift from its clean picture
// only by next to nothing from the one before it.
struct FrameCheckCase {
    const char *name;
    enum Slot2 {
        Clean,
        Earlier,
        EarlierWithBlock,
        Black,
        CleanWithBlock,
        CleanWithSpreadLoss,
        EarlierWithLoss, // slot 1's clean picture with 39 pixels lost: a stand-in
        AsSlot1WithLoss  // slot 1's AVI frame with 25 pixels more lost
    } written;
    bool stretch; // a stretch named over slots 2 and 3
    const char *wrong, *unnamed;
    bool reached = false; // damage can reach slots 2 and 3
    // Slot 1: encoded; encoded with 20 pixels lost (clean on the mean); or
    // with a block decoded from damage, where damage reaches.
    enum Slot1 { Encoded, EncodedWithLoss, WithBlock } before = Encoded;
    // Slot 3: encoded; slot 2's frame with 3 pixels more lost (written
    // again); or slot 2's frame with a block decoded from damage.
    enum Slot3 { Own, Slot2Again, Slot2WithBlock } after = Own;
};

void PrintTo(const FrameCheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrameChecker : public ::testing::TestWithParam<FrameCheckCase> {};

TEST_P(FrameChecker, TellsStandInsFromPicturesDecodedFromDamage)
{
    const FrameCheckCase &c = GetParam();
    const int size = kWidth * kHeight;
    // Clean pictures far apart; AVI encoding stood for by a spread of +-3.
    std::vector<QByteArray> clean(4, QByteArray(size, char(0)));
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < size; ++i)
            clean[size_t(k)][i] = char((i % kWidth + 2 * (i / kWidth) + 50 * k) % 200 + 20);
    const auto encoded = [&](QByteArray picture) {
        for (int i = 0; i < size; ++i)
            picture[i] = char(quint8(picture[i]) + (i * 37 % 7) - 3);
        return picture;
    };
    const auto withBlock = [&](QByteArray picture) {
        // A 16x8 block gone wrong: 128 pixels 120 levels off, 0.8 on average.
        for (int y = 40; y < 48; ++y)
            for (int x = 64; x < 80; ++x)
                picture[y * kWidth + x] = char((quint8(picture[y * kWidth + x]) + 120) % 256);
        return picture;
    };
    // `count` pixels 50 levels off, one in every 401 from `from`.
    const auto withLoss = [&](QByteArray picture, int count, int from) {
        for (int n = 0; n < count; ++n)
            picture[from + n * 401] = char((quint8(picture[from + n * 401]) + 50) % 256);
        return picture;
    };
    std::vector<QByteArray> got{encoded(clean[0]), encoded(clean[1]), {}, encoded(clean[3])};
    if (c.before == FrameCheckCase::EncodedWithLoss)
        got[1] = withLoss(got[1], 20, 0);
    else if (c.before == FrameCheckCase::WithBlock)
        got[1] = withBlock(got[1]);
    switch (c.written) {
    case FrameCheckCase::Clean: got[2] = encoded(clean[2]); break;
    case FrameCheckCase::Earlier: got[2] = encoded(clean[1]); break;
    case FrameCheckCase::EarlierWithBlock: got[2] = withBlock(encoded(clean[1])); break;
    case FrameCheckCase::Black: got[2] = QByteArray(size, char(0)); break;
    case FrameCheckCase::CleanWithBlock:
        // The same block, in the picture of its own time.
        got[2] = withBlock(encoded(clean[2]));
        break;
    case FrameCheckCase::CleanWithSpreadLoss:
        // 65 pixels 50 levels off, one in every 295: as the AVI encoder
        // left a run of predicted pictures after a stand-in.
        got[2] = encoded(clean[2]);
        for (int n = 0; n < 65; ++n)
            got[2][n * 295] = char((quint8(got[2][n * 295]) + 50) % 256);
        break;
    case FrameCheckCase::EarlierWithLoss: got[2] = withLoss(encoded(clean[1]), 39, 0); break;
    case FrameCheckCase::AsSlot1WithLoss: got[2] = withLoss(got[1], 25, 200); break;
    }
    if (c.after == FrameCheckCase::Slot2Again)
        got[3] = withLoss(got[2], 3, 100);
    else if (c.after == FrameCheckCase::Slot2WithBlock)
        got[3] = withBlock(got[2]);
    std::vector<recgen::UnitInfo> info(4);
    std::vector<const recgen::UnitInfo *> units;
    for (int k = 0; k < 4; ++k) {
        info[size_t(k)].date = 20240131;
        info[size_t(k)].time = 100000;
        info[size_t(k)].millisecond = 100 * k;
        units.push_back(&info[size_t(k)]);
    }
    QJsonArray stretches;
    if (c.stretch)
        stretches.append(QJsonObject{{"from", stampText(info[2])}, {"to", stampText(info[3])}});
    std::vector<int> wrong, unnamed;
    checkFrames(got, 4, clean, units, stretches, wrong, unnamed,
                {false, c.before == FrameCheckCase::WithBlock, c.reached, c.reached});
    EXPECT_EQ(listed(wrong), c.wrong);
    EXPECT_EQ(listed(unnamed), c.unnamed);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FrameChecker,
    ::testing::Values(FrameCheckCase{"Clean", FrameCheckCase::Clean, false, "", ""},
                      FrameCheckCase{"StandInInsideAStretch", FrameCheckCase::Earlier, true, "", ""},
                      FrameCheckCase{"BlackInsideAStretch", FrameCheckCase::Black, true, "", ""},
                      FrameCheckCase{"StandInOutsideAStretch", FrameCheckCase::Earlier, false, "", "2"},
                      FrameCheckCase{"BlockFromDamageInsideAStretch", FrameCheckCase::EarlierWithBlock, true, "2", ""},
                      FrameCheckCase{"OwnPictureWithABlockWhereDamageReaches", FrameCheckCase::CleanWithBlock, true,
                                     "2", "", true},
                      FrameCheckCase{"EncodersLossWhereNoDamageReaches", FrameCheckCase::CleanWithSpreadLoss, false,
                                     "", ""},
                      // 42 pixels off the clean picture it stands for, 3 off the stand-in before it.
                      FrameCheckCase{"StandInWrittenAgainAfterAStandIn", FrameCheckCase::EarlierWithLoss, true, "",
                                     "", false, FrameCheckCase::Encoded, FrameCheckCase::Slot2Again},
                      // 45 pixels off the clean picture, 25 off the AVI's frame of it.
                      FrameCheckCase{"PictureNearAWholeFrameOfTheAviButOffItsCleanPicture",
                                     FrameCheckCase::AsSlot1WithLoss, false, "2", "", false,
                                     FrameCheckCase::EncodedWithLoss},
                      FrameCheckCase{"CopyOfAPictureWrittenFromDamage", FrameCheckCase::AsSlot1WithLoss, true, "1 2",
                                     "", false, FrameCheckCase::WithBlock},
                      FrameCheckCase{"AStandInWithABlockAfterAStandIn", FrameCheckCase::Earlier, true, "3", "", false,
                                     FrameCheckCase::Encoded, FrameCheckCase::Slot2WithBlock}),
    [](const ::testing::TestParamInfo<FrameCheckCase> &info) { return std::string(info.param.name); });

// One channel, 12 fps, a key frame every 12 pictures, two chained 8 s
// files; damage inside pictures of the second. Each damaged picture and
// those after it up to the next key frame are not written: the last whole
// picture stands in for them, inside a stretch the summary names.
struct InPicture {
    const char *name;
    struct Spot {
        int picture;          // of the channel, from 0
        int from, length;     // into its payload; length -1: the whole unit, head and all
        recgen::Corruption kind;
    };
    std::vector<Spot> spots;
};

void PrintTo(const InPicture &c, std::ostream *os)
{
    *os << c.name;
}

class WholePictureDamage : public ::testing::TestWithParam<InPicture> {};

TEST_P(WholePictureDamage, IsNamedAndNotWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.filesPerChannel = 2;
    spec.base = smallSpec(0, 8000, 320, 240, 12);
    spec.base.video.fps = 12;
    spec.base.startTime = QTime(10, 0, 0);
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.filePath("rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    std::vector<const recgen::UnitInfo *> units;
    std::vector<QByteArray> clean;
    for (const recgen::FileInfo &f : manifest.files) {
        const auto video = manifest.videoUnitsOf(f);
        units.insert(units.end(), video.begin(), video.end());
        const QString es = dir.filePath(QFileInfo(f.path).completeBaseName() + ".h264");
        ASSERT_TRUE(writeFile(es, f.elementary));
        const auto pictures = decodedGray({"-f", "h264", "-i", es});
        clean.insert(clean.end(), pictures.begin(), pictures.end());
    }
    ASSERT_EQ(units.size(), 192u);
    ASSERT_EQ(clean.size(), 192u);

    const recgen::FileInfo &second = manifest.files[1];
    QByteArray bytes = readAll(second.path);
    std::vector<std::pair<int, int>> lost; // first and last picture not whole
    for (const InPicture::Spot &spot : GetParam().spots) {
        const recgen::UnitInfo &unit = *units[size_t(spot.picture)];
        ASSERT_EQ(unit.fileIndex, 1);
        ASSERT_FALSE(unit.key);
        recgen::CorruptSpec damage;
        damage.kind = spot.kind;
        damage.at = spot.length < 0 ? unit.offset : unit.offset + unit.length - unit.payload.size() + spot.from;
        damage.value = spot.length < 0 ? unit.length : spot.length;
        ASSERT_TRUE(recgen::corrupt(bytes, second, damage, 1, &error)) << error.toStdString();
        lost.emplace_back(spot.picture, (spot.picture / 12 + 1) * 12 - 1);
    }
    ASSERT_TRUE(writeFile(second.path, bytes));

    const QString out = dir.filePath("out.avi");
    const ProbeRun run = runProbe({"export", folder, "--channel", "0", "--avi", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonArray stretches = run.single("summary").value("damaged").toArray();
    const std::vector<QByteArray> got = decodedGray({"-i", out});
    ASSERT_EQ(got.size(), 192u);
    for (const auto &range : lost) {
        const QString t = stampText(*units[size_t(range.first)]);
        const bool named = std::any_of(stretches.begin(), stretches.end(), [&](const QJsonValue &v) {
            const QJsonObject s = v.toObject();
            return s.value("from").toString() <= t && t <= s.value("to").toString();
        });
        EXPECT_TRUE(named) << t.toStdString() << " in " << run.standardOutput.constData();
        for (int slot = range.first; slot <= range.second; ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_LT(difference(got[size_t(slot)], clean[size_t(range.first - 1)]), 5.0) << "not the stand-in";
        }
        EXPECT_LT(difference(got[size_t(range.second + 1)], clean[size_t(range.second + 1)]), 5.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    H264, WholePictureDamage,
    ::testing::Values(
        // 14.416 s: eight zero bytes end the slice early; the decoder conceals
        // the rest in silence, the bytes after the zeros show the loss.
        InPicture{"ZerosInsideAPredictedPicture", {{173, 343, 8, recgen::Corruption::ZeroRun}}},
        // 11.416 s: noise over the end of the slice data, which slice
        // threads decode in silence; 12.75 s: zeros over a whole unit.
        InPicture{"NoiseInsideAPictureAndAZeroedUnit",
                  {{137, 417, 50, recgen::Corruption::Garbage}, {153, 0, -1, recgen::Corruption::ZeroRun}}}),
    [](const ::testing::TestParamInfo<InPicture> &info) { return std::string(info.param.name); });

// Cases found failing once, kept: noise inside H.264 pictures that slice
// threads decoded in silence, written smeared (one with zeros inside
// another picture too); noise over a key frame's slice header that made it
// an end of sequence, the pictures after it written smeared (189).
// Time lost: damage in a file's first second that left no whole second to
// count its rate by, so the AVI ran at a lower rate than the recording (2:
// zeros over a unit and its head at 0.8 s; 35: a length at the first unit;
// 25: HEVC, zeros over a unit at 0.6 s); a first file whose key frame was
// not whole, the AVI begun at the next file's start (404); a length made
// too long whose unit's end was read as a head of a far time, counted as
// the end of a first second (602). Every key frame
// damaged: nothing written, and the export says so (1993). Noise inside
// HEVC pictures decoded in silence, a picture keeping most of the one
// before it with blocks decoded from the noise: once taken by the check
// for a stand-in outside any named stretch (1100, 1109, 1362, 1594). A
// tail lost from a damaged unit to the file's end with more damage inside
// it, whose whole units to the end were not found past the second damage:
// the AVI ended a picture after the last one read, not at the recording's
// end (1124, 1309, 1316, 1358, 1446, 1582). A chained last file whose only
// key frame was overwritten, head and all: left out of the channel, and the
// export ended at the file before it saying nothing (1476). Stand-ins
// the AVI encoder wrote again after a first one, 45 pixels off the clean
// picture they stood for and 2 off the stand-in before them: once taken by
// the check for pictures written from damage (2526). Noise inside an HEVC
// picture decoded in silence to a picture 29 pixels off the AVI's whole
// frame of the picture before it (and 45 off its clean picture): no
// stand-in, so no stand-in outside a named stretch (2016). A recording's
// only file left out for its table, its one key frame overwritten: nothing
// exported and the file named, once taken for a failed export (2319). A
// folder's only file whose one key frame was cut short, every unit after it
// whole but none a key frame: the source went through the file without a
// picture and the export waited for one without end (2325, 2967).
// HEVC at 15 a second, a unit at 0.8 s zeroed or the length of the one
// before it made short: the bytes of that one's head, its time read as a
// length, chained on to the unit after the damage and were taken for a
// unit of time 0, so the first second counted 3 pictures and the AVI ran
// at 3 a second (3573, 3359).

class WholePictureSeeds : public ::testing::TestWithParam<quint32> {};

TEST_P(WholePictureSeeds, EveryPictureIsCleanOrAStandInInsideANamedStretch)
{
    expectRight(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kept, WholePictureSeeds, ::testing::Values(quint32(189), quint32(220), quint32(1059), quint32(1133), quint32(1968),
                                                     quint32(2), quint32(35), quint32(25), quint32(404),
                                                     quint32(602), quint32(1993), quint32(1100), quint32(1109),
                                                     quint32(1362), quint32(1594), quint32(1124), quint32(1309),
                                                     quint32(1316), quint32(1358), quint32(1446), quint32(1582),
                                                     quint32(1476), quint32(2526), quint32(2016),
                                                     quint32(2319), quint32(2325), quint32(2967), quint32(3573),
                                                     quint32(3359)));

// A chained file whose only key frame is overwritten, its unit's head with
// it: no key frame places its time table, so the channel's export leaves
// the file out, and must say which file and why rather than end in silence
// at the file before it.
struct KeyFrameLost {
    const char *name;
    recgen::VideoCodec codec;
};

void PrintTo(const KeyFrameLost &c, std::ostream *os)
{
    *os << c.name;
}

class LastFileWithoutKeyFrame : public ::testing::TestWithParam<KeyFrameLost> {};

TEST_P(LastFileWithoutKeyFrame, IsNamedLeftOutAndTheRestIsExportedWhole)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.filesPerChannel = 2;
    spec.base = smallSpec(0, 2000, kWidth, kHeight, 20);
    spec.base.startTime = QTime(10, 0, 0);
    spec.base.video.codec = GetParam().codec;
    spec.base.video.fps = 10;
    QTemporaryDir dir;
    const QString folder = dir.filePath("rec");
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 2);
    const recgen::FileInfo &last = manifest.files[1];
    const auto video = manifest.videoUnitsOf(last);
    ASSERT_TRUE(video.size() > 1 && video[0]->key);
    ASSERT_EQ(std::count_if(video.begin(), video.end(), [](const recgen::UnitInfo *u) { return u->key; }), 1);
    QByteArray bytes = readAll(last.path);
    recgen::CorruptSpec noise;
    noise.kind = recgen::Corruption::Garbage;
    noise.at = video[0]->offset;
    noise.value = video[0]->length;
    recgen::corrupt(bytes, last, noise);
    writeFile(last.path, bytes);

    const QString out = dir.filePath("out.avi");
    const ProbeRun run = runProbe({"export", folder, "--channel", "0", "--avi", out});
    const QString name = QFileInfo(last.path).fileName();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("export incomplete: " + name.toUtf8()))
        << run.standardError.toStdString();
    const QJsonObject summary = run.single("summary");
    EXPECT_FALSE(summary.value("completed").toBool(true));
    EXPECT_EQ(leftOutOf(run).join(',').toStdString(), name.toStdString());
    // The first file's pictures are all there, and each is whole.
    const auto first = manifest.videoUnitsOf(manifest.files[0]);
    EXPECT_EQ(summary.value("pictures").toInt(), int(first.size()));
    const QString es = dir.filePath("clean.es");
    writeFile(es, manifest.files[0].elementary);
    const auto clean =
        decodedGray({"-f", GetParam().codec == recgen::VideoCodec::HEVC ? "hevc" : "h264", "-i", es});
    const auto got = decodedGray({"-i", out});
    ASSERT_EQ(got.size(), clean.size());
    std::vector<int> wrong, unnamed;
    checkFrames(got, int(got.size()), clean, first, stretchesOf(run), wrong, unnamed);
    EXPECT_EQ(listed(wrong), "");
    EXPECT_EQ(listed(unnamed), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LastFileWithoutKeyFrame,
    ::testing::Values(KeyFrameLost{"H264", recgen::VideoCodec::H264}, KeyFrameLost{"Hevc", recgen::VideoCodec::HEVC}),
    [](const ::testing::TestParamInfo<KeyFrameLost> &info) { return std::string(info.param.name); });

TEST(WholePictureProperty, EveryPictureIsCleanOrAStandInInsideANamedStretch)
{
    const quint32 first = envNumber("WHOLE_SEED", 1000);
    const quint32 count = envNumber("WHOLE_COUNT", 24);
    Figures figures;
    for (quint32 seed = first; seed < first + count; ++seed) {
        const Verdict v = expectRight(seed);
        figures.add(v.group, v);
    }
    figures.print();
}

// Whole by reference over random cases: damage inside a key picture and
// inside a picture others refer to (noise, zeros, bytes cut out), alone or
// in several places at once; H.264 (CAVLC or CABAC, one or two slices) and
// HEVC, both folder layouts, 12 to 29.97 pictures a second, one or two
// chained files. Exported to an AVI and an MP4: every AVI picture is the
// clean picture of its time or a stand-in inside a named stretch (an
// earlier clean picture encoded again, not one near it on average with a
// block gone wrong), the AVI keeps the recording's time; every MP4 picture is the clean picture of
// its own time, a unit left out lies inside a named stretch, and the MP4's
// count is the units it holds. Noise the decoder decodes in silence is
// measured (the README's shares), not required; zeros and cuts are.
//
// REF_SEED (first seed, default 5000) and REF_COUNT (default 12) run any
// number of cases; one line each, and a table by group at the end.
namespace {

enum class RefKind { Noise, Zeros, Cut };

const char *const kRefKindNames[] = {"noise", "zeros", "cut"};

struct RefPlace {
    RefKind kind;
    int picture = 0; // of the channel
    int from = 0, length = 0; // into its payload
};

struct RefVerdict {
    std::string group;
    std::string error;
    std::vector<int> aviWrong, aviUnnamed, mp4Wrong, mp4Unnamed;
    std::vector<int> damaged, mp4Clean; // pictures the damage is in; MP4 pictures found clean
    int aviFrames = 0, pictures = 0, mp4Frames = 0, mp4Said = -1;
    bool measuredOnly = false; // noise: the decoder may not see it
    bool right() const
    {
        return error.empty() && aviWrong.empty() && aviUnnamed.empty() && mp4Wrong.empty() && mp4Unnamed.empty()
               && aviFrames == pictures && mp4Frames == mp4Said;
    }
};

// Times (seconds from the first picture) of an MP4's pictures, in order.
std::vector<double> pictureTimes(const QString &path)
{
    const auto r = testsupport::runProcess(
        "ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time", "-of", "csv=p=0", path});
    std::vector<double> out;
    // A frame with side data gets a line of it, and a comma after its time.
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        const QByteArray field = line.split(',').value(0).trimmed();
        bool ok = false;
        const double t = field.toDouble(&ok);
        if (ok)
            out.push_back(t);
    }
    return out;
}

// An MP4 export of a channel against the clean decode: each picture the
// clean picture of its own time, every unit left out inside a stretch the
// summary names, and the count it says the pictures it holds.
struct Mp4Check {
    std::string error;
    std::vector<int> wrong, unnamed, clean;
    int frames = 0, said = -1;
    bool right() const { return error.empty() && wrong.empty() && unnamed.empty() && frames == said; }
};

Mp4Check checkMp4(const QString &source, const QString &mp4, const recgen::VideoOptions &video,
                  const std::vector<QByteArray> &clean, const std::vector<const recgen::UnitInfo *> &units)
{
    Mp4Check check;
    const ProbeRun run = runProbe({"export", source, "--channel", "0", "--mp4", mp4});
    if (run.exitCode != 0) {
        check.error = "mp4 export failed: " + run.standardError.toStdString();
        return check;
    }
    const QJsonArray stretches = stretchesOf(run);
    for (const QJsonObject &summary : run.ofType("summary"))
        check.said = summary.value("pictures").toInt(-1);
    const std::vector<QByteArray> got = decodedGray({"-i", mp4, "-vsync", "passthrough"});
    const std::vector<double> times = pictureTimes(mp4);
    check.frames = int(got.size());
    const double rate = video.ntsc ? video.fps * 1000.0 / 1001.0 : video.fps;
    const int pictures = int(units.size());
    std::vector<bool> present(units.size(), false);
    for (size_t i = 0; i < got.size() && i < times.size(); ++i) {
        const int slot = int(std::lround(times[i] * rate));
        if (slot < 0 || slot >= pictures) {
            check.wrong.push_back(slot);
            continue;
        }
        // An MP4 copies the stream: a picture from whole units decodes as
        // ffmpeg decodes the clean recording, byte for byte, also after a
        // stretch left out (decoding restarts at a key frame there).
        if (got[i] != clean[size_t(slot)])
            check.wrong.push_back(slot);
        else
            check.clean.push_back(slot);
        present[size_t(slot)] = true;
    }
    if (got.size() != times.size())
        check.error = "mp4 times";
    const auto named = [&](const QString &t) {
        return std::any_of(stretches.begin(), stretches.end(), [&](const QJsonValue &v) {
            const QJsonObject s = v.toObject();
            return (s.value("from").isNull() || s.value("from").toString() <= t)
                   && (s.value("to").isNull() || t <= s.value("to").toString());
        });
    };
    for (int slot = 0; slot < pictures; ++slot)
        if (!present[size_t(slot)] && !named(stampText(*units[size_t(slot)])))
            check.unnamed.push_back(slot);
    return check;
}

RefVerdict runReferenceCase(quint32 seed)
{
    RefVerdict verdict;
    std::mt19937 random(seed);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    recgen::FolderSpec spec;
    spec.layout = pick(0, 1) ? recgen::Layout::Recorder : recgen::Layout::Backup;
    spec.filesPerChannel = pick(1, 2);
    spec.base = smallSpec(0, 5000, kWidth, kHeight, 10);
    spec.base.startTime = QTime(10, 0, 0);
    const bool hevc = pick(0, 1) == 1;
    spec.base.video.codec = hevc ? recgen::VideoCodec::HEVC : recgen::VideoCodec::H264;
    static const int rates[] = {12, 15, 25, 30};
    spec.base.video.fps = rates[pick(0, 3)];
    spec.base.video.ntsc = spec.base.video.fps == 30;
    spec.base.video.gop = std::max(4, spec.base.video.fps * pick(2, 6) / 4);
    spec.base.video.slices = pick(0, 3) == 0 ? 2 : 1;
    spec.base.video.cabac = !hevc && pick(0, 1) == 1;

    QTemporaryDir dir;
    dir.setAutoRemove(!std::getenv("WHOLE_KEEP"));
    const QString folder = dir.filePath("rec");
    recgen::Manifest manifest;
    QString error;
    if (!recgen::writeFolder(folder, spec, manifest, &error)) {
        verdict.error = "recgen: " + error.toStdString();
        return verdict;
    }
    std::vector<const recgen::UnitInfo *> units;
    std::vector<QByteArray> clean;
    for (int f = 0; f < manifest.files.size(); ++f) {
        const auto video = manifest.videoUnitsOf(manifest.files[f]);
        units.insert(units.end(), video.begin(), video.end());
        const QString es = dir.filePath(QStringLiteral("clean%1.es").arg(f));
        writeFile(es, manifest.files[f].elementary);
        const auto pictures = decodedGray({"-f", hevc ? "hevc" : "h264", "-i", es});
        clean.insert(clean.end(), pictures.begin(), pictures.end());
    }
    verdict.pictures = int(units.size());
    if (clean.size() != units.size()) {
        verdict.error = "clean decode";
        return verdict;
    }

    // One to three places, each inside a key picture or a picture others
    // refer to (no picture here is referred to by none), never a file's
    // first or last picture (the reader's matters).
    std::vector<RefPlace> places;
    const int count = pick(0, 2) == 0 ? pick(2, 3) : 1;
    bool anyNoise = false;
    for (int n = 0; n < count; ++n) {
        RefPlace place;
        place.kind = RefKind(pick(0, 2));
        int at = pick(1, verdict.pictures - 2);
        if (pick(0, 1) == 0) // a key picture
            while (at > 1 && !units[size_t(at)]->key)
                --at;
        const recgen::UnitInfo &unit = *units[size_t(at)];
        if (at == 0 || units[size_t(at - 1)]->fileIndex != unit.fileIndex
            || units[size_t(at + 1)]->fileIndex != unit.fileIndex)
            continue;
        if (std::any_of(places.begin(), places.end(), [&](const RefPlace &p) { return p.picture == at; }))
            continue;
        place.picture = at;
        const int size = unit.payload.size();
        place.length = std::min(size / 2, pick(4, 400));
        place.from = pick(size / 10, size - place.length - 1);
        anyNoise = anyNoise || place.kind == RefKind::Noise;
        places.push_back(place);
    }
    if (places.empty()) {
        RefPlace place{RefKind::Zeros, 0, 0, 0};
        place.picture = 1;
        const int size = units[1]->payload.size();
        place.length = std::max(4, size / 4);
        place.from = size / 2;
        places.push_back(place);
    }
    verdict.measuredOnly = anyNoise;
    for (const RefPlace &p : places)
        verdict.damaged.push_back(p.picture);
    verdict.group = std::string(hevc ? "hevc" : spec.base.video.cabac ? "h264-cabac" : "h264") + "-"
                    + (anyNoise ? "noise" : "zeros-cuts");

    // From the end back in each file: a cut moves what follows it.
    std::sort(places.begin(), places.end(), [](const RefPlace &a, const RefPlace &b) { return a.picture > b.picture; });
    std::map<int, QByteArray> files;
    for (const RefPlace &p : places) {
        const recgen::UnitInfo &unit = *units[size_t(p.picture)];
        QByteArray &bytes = files[unit.fileIndex];
        if (bytes.isEmpty())
            bytes = readAll(manifest.files[unit.fileIndex].path);
        const qint64 at = unit.offset + unit.length - unit.payload.size() + p.from;
        if (p.kind == RefKind::Cut) {
            bytes.remove(int(at), p.length);
        } else {
            std::mt19937 noise(seed * 7919u + quint32(at));
            for (int i = 0; i < p.length; ++i)
                bytes[int(at + i)] = p.kind == RefKind::Zeros ? char(0) : char(noise() & 0xff);
        }
    }
    for (const auto &[index, bytes] : files)
        writeFile(manifest.files[index].path, bytes);

    std::ostringstream line;
    line << "seed=" << seed << " codec=" << (hevc ? "hevc" : spec.base.video.cabac ? "h264-cabac" : "h264")
         << " slices=" << spec.base.video.slices << " layout=" << (spec.layout == recgen::Layout::Recorder ? "recorder" : "backup")
         << " fps=" << spec.base.video.fps << (spec.base.video.ntsc ? "000/1001" : "") << " gop=" << spec.base.video.gop
         << " files=" << spec.filesPerChannel << " damage=";
    for (size_t i = 0; i < places.size(); ++i)
        line << (i ? "," : "") << kRefKindNames[int(places[i].kind)] << "@" << places[i].picture
             << (units[size_t(places[i].picture)]->key ? "k" : "") << ":" << places[i].from << "+" << places[i].length;

    const QString source = spec.layout == recgen::Layout::Recorder ? folder + "/20240131" : folder;
    const auto stretchesOf = [](const ProbeRun &run) {
        QJsonArray stretches;
        for (const QJsonObject &summary : run.ofType("summary"))
            stretches = summary.value("damaged").toArray();
        return stretches;
    };
    const auto namedIn = [](const QJsonArray &stretches, const QString &t) {
        return std::any_of(stretches.begin(), stretches.end(), [&](const QJsonValue &v) {
            const QJsonObject s = v.toObject();
            return (s.value("from").isNull() || s.value("from").toString() <= t)
                   && (s.value("to").isNull() || t <= s.value("to").toString());
        });
    };

    // The AVI: every slot the clean picture of its time, or a stand-in.
    const QString avi = dir.filePath("out.avi");
    const ProbeRun aviRun = runProbe({"export", source, "--channel", "0", "--avi", avi});
    if (aviRun.exitCode != 0) {
        verdict.error = "avi export failed: " + aviRun.standardError.toStdString();
    } else {
        const QJsonArray stretches = stretchesOf(aviRun);
        const std::vector<QByteArray> got = decodedGray({"-i", avi});
        verdict.aviFrames = int(got.size());
        const std::vector<bool> reach = reachOf(verdict.damaged, units);
        const int written = std::min(verdict.aviFrames, verdict.pictures);
        std::vector<bool> stoodIn(size_t(std::max(0, written)), false);
        for (int slot = 0; slot < written; ++slot) {
            if (countsClean(got[size_t(slot)], clean[size_t(slot)], reach[size_t(slot)]))
                continue;
            stoodIn[size_t(slot)] = standsInForAnEarlier(got, slot, clean, stoodIn);
            if (!stoodIn[size_t(slot)])
                verdict.aviWrong.push_back(slot);
            else if (!namedIn(stretches, stampText(*units[size_t(slot)])))
                verdict.aviUnnamed.push_back(slot);
        }
    }

    // The MP4: each picture at its own time; units left out named.
    const Mp4Check mp4 = checkMp4(source, dir.filePath("out.mp4"), spec.base.video, clean, units);
    verdict.mp4Wrong = mp4.wrong;
    verdict.mp4Unnamed = mp4.unnamed;
    verdict.mp4Frames = mp4.frames;
    verdict.mp4Said = mp4.said;
    verdict.mp4Clean = mp4.clean;
    if (verdict.error.empty())
        verdict.error = mp4.error;

    std::printf("[ case ] %s avi=%d/%d wrong=%zu unnamed=%zu mp4=%d said=%d wrong=%zu unnamed=%zu verdict=%s%s\n",
                line.str().c_str(), verdict.aviFrames, verdict.pictures, verdict.aviWrong.size(),
                verdict.aviUnnamed.size(), verdict.mp4Frames, verdict.mp4Said, verdict.mp4Wrong.size(),
                verdict.mp4Unnamed.size(), verdict.right() ? "right" : "WRONG",
                verdict.error.empty() ? "" : (" error=" + verdict.error.substr(0, 200)).c_str());
    if (std::getenv("WHOLE_KEEP"))
        std::printf("[ kept ] %s\n", qPrintable(dir.path()));
    std::fflush(stdout);
    return verdict;
}

RefVerdict expectWholeByReference(quint32 seed)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    const RefVerdict v = runReferenceCase(seed);
    EXPECT_TRUE(v.error.empty()) << v.error;
    if (!v.measuredOnly) {
        EXPECT_EQ(listed(v.aviWrong), "") << "AVI pictures written from damage";
        EXPECT_EQ(listed(v.mp4Wrong), "") << "MP4 pictures written from damage";
    }
    EXPECT_EQ(listed(v.aviUnnamed), "") << "AVI stand-ins outside a named stretch";
    EXPECT_EQ(listed(v.mp4Unnamed), "") << "MP4 units left out outside a named stretch";
    EXPECT_EQ(v.aviFrames, v.pictures) << "AVI time not kept";
    EXPECT_EQ(v.mp4Frames, v.mp4Said) << "MP4 count is not its units";
    return v;
}

} // namespace

// Cases found failing once, kept: zeros inside an HEVC picture the
// decoder only logged about, its dependants written (5069); noise and
// zeros inside H.264 pictures of two slices, decoded in silence on slice
// threads (5040, 5112); bytes cut out of an H.264 CABAC picture, whose
// unit then ran into the next unit's head and key frame, decoded in silence
// (7161); a few bytes cut out of an HEVC picture others refer to, whose
// length then ended on the next unit's flags or time, read as a length
// (5623, 5732); two H.264 key pictures with bytes cut out, the last one's
// unit run into the next unit's head, so that no whole key frame followed:
// the AVI ended at the table's last key frame, not where the whole units
// after it end (5105); bytes cut out of the second picture, whose length
// then ran into the next unit and read past the file's end, so that the
// rate counted at the file's start was 2 and the AVI held 11 pictures of 60
// (21189); zeros over an HEVC slice up to a 01 byte of its data, which made
// a start code and a header the decoder drops, the slice cut short decoded
// in silence and written as whole (21267); zeros over the end of the first
// of two HEVC slices up to the second's start code, which look like
// trailing zeros, the slice cut short decoded on into them in silence and
// written as whole with its dependants (20612, 21273).
class WholeByReferenceSeeds : public ::testing::TestWithParam<quint32> {};

TEST_P(WholeByReferenceSeeds, EveryPictureIsCleanOrAStandInInsideANamedStretch)
{
    const RefVerdict v = expectWholeByReference(GetParam());
    EXPECT_TRUE(v.right());
}

INSTANTIATE_TEST_SUITE_P(Kept, WholeByReferenceSeeds, ::testing::Values(quint32(5069), quint32(5040), quint32(5112),
                                                                                quint32(7161), quint32(5623), quint32(5732),
                                                                                quint32(5105), quint32(21189), quint32(21267),
                                                                                quint32(20612), quint32(21273), quint32(22542)));

// Noise the decoder passed in silence (the README's measured share), whose
// pictures keep most of the one before them: once taken by the check for
// stand-ins outside any named stretch, though each holds blocks decoded
// from the damage, as the decode of its damaged unit does.
class NoiseDecodedInSilenceSeeds : public ::testing::TestWithParam<quint32> {};

TEST_P(NoiseDecodedInSilenceSeeds, ItsPicturesAreNoStandInsOutsideANamedStretch)
{
    expectWholeByReference(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kept, NoiseDecodedInSilenceSeeds,
                         ::testing::Values(quint32(20326), quint32(20511), quint32(20712), quint32(20802),
                                           quint32(21065), quint32(21140), quint32(21153), quint32(21325),
                                           quint32(21497), quint32(21541), quint32(21600), quint32(21785),
                                           quint32(21855), quint32(21935), quint32(22031)));

// Noise the decoder passed in silence, whose MP4 pictures came out a few
// grey levels from clean on average (1.8 to 4.9): once taken for clean by
// a check that allowed for that much, so the case passed as whole. The
// damaged picture must be left out or told apart, never taken for clean.
class Mp4NoiseDecodedInSilenceSeeds : public ::testing::TestWithParam<quint32> {};

TEST_P(Mp4NoiseDecodedInSilenceSeeds, TheDamagedPictureIsNotTakenForClean)
{
    const RefVerdict v = expectWholeByReference(GetParam());
    ASSERT_FALSE(v.damaged.empty());
    for (int picture : v.damaged)
        EXPECT_EQ(std::count(v.mp4Clean.begin(), v.mp4Clean.end(), picture), 0)
            << "MP4 picture " << picture << " decoded from damage taken for clean";
}

INSTANTIATE_TEST_SUITE_P(Kept, Mp4NoiseDecodedInSilenceSeeds,
                         ::testing::Values(quint32(20054), quint32(20068), quint32(20705)));

TEST(WholeByReferenceProperty, EveryPictureIsCleanOrAStandInInsideANamedStretch)
{
    const quint32 first = envNumber("REF_SEED", 5000);
    const quint32 count = envNumber("REF_COUNT", 12);
    std::map<std::string, std::array<int, 4>> table; // cases, right, pictures wrong, named wrong
    for (quint32 seed = first; seed < first + count; ++seed) {
        const RefVerdict v = expectWholeByReference(seed);
        auto &row = table[v.group];
        ++row[0];
        row[1] += v.right() ? 1 : 0;
        row[2] += v.aviWrong.empty() && v.mp4Wrong.empty() ? 0 : 1;
        row[3] += v.aviUnnamed.empty() && v.mp4Unnamed.empty() && v.aviFrames == v.pictures
                          && v.mp4Frames == v.mp4Said ? 0 : 1;
    }
    std::printf("[ table ] %-22s %6s %6s %14s %14s\n", "group", "cases", "right", "written-damage", "unnamed-or-count");
    for (const auto &[group, row] : table)
        std::printf("[ table ] %-22s %6d %6d %14d %14d\n", group.c_str(), row[0], row[1], row[2], row[3]);
}

// Damage inside a key picture the decoder refuses, reports only in its log,
// or conceals in silence on slice threads. No picture that refers to it
// (up to the next key frame) is whole: the AVI stands the picture before
// it in for all of them inside a named stretch and keeps every slot; the
// MP4 leaves their units out, names the stretch and counts the units it
// holds; steps into the stretch present no picture.
struct KeyDamage {
    const char *name;
    // The recording: two chained 8 s files of 320x240.
    recgen::VideoCodec codec;
    bool cabac;
    int slices;
    recgen::Layout layout;
    int fps, gop;
    int key;                 // the damaged key picture, of the channel
    recgen::Corruption kind; // Garbage, ZeroRun or Cut (bytes taken out)
    int from, length;        // into its payload; from < 0: from the end
    quint32 noiseSeed;
    // Paused at the whole second before the key, `steps` steps forward:
    // the first `presented` show the pictures before it, every later one
    // the next whole picture past the stretch (0: not stepped).
    int steps, presented;
};

void PrintTo(const KeyDamage &c, std::ostream *os)
{
    *os << c.name;
}

class KeyPictureDamage : public ::testing::TestWithParam<KeyDamage> {};

TEST_P(KeyPictureDamage, NoPictureReferringToItIsWhole)
{
    const KeyDamage &c = GetParam();
    const bool hevc = c.codec == recgen::VideoCodec::HEVC;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = c.layout;
    spec.filesPerChannel = 2;
    spec.base = smallSpec(0, 8000, 320, 240, c.gop);
    spec.base.video.fps = c.fps;
    spec.base.video.codec = c.codec;
    spec.base.video.cabac = c.cabac;
    spec.base.video.slices = c.slices;
    spec.base.startTime = QTime(10, 0, 0);
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.filePath("rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    const QString source = c.layout == recgen::Layout::Recorder ? folder + "/20240131" : folder;
    std::vector<const recgen::UnitInfo *> units;
    std::vector<QByteArray> clean;
    for (const recgen::FileInfo &f : manifest.files) {
        const auto video = manifest.videoUnitsOf(f);
        units.insert(units.end(), video.begin(), video.end());
        const QString es = dir.filePath(QFileInfo(f.path).completeBaseName() + ".es");
        ASSERT_TRUE(writeFile(es, f.elementary));
        const auto pictures = decodedGray({"-f", hevc ? "hevc" : "h264", "-i", es});
        clean.insert(clean.end(), pictures.begin(), pictures.end());
    }
    const size_t count = size_t(16 * c.fps);
    ASSERT_EQ(units.size(), count);
    ASSERT_EQ(clean.size(), count);
    const int last = c.key + c.gop - 1; // the last picture referring to the key
    const recgen::UnitInfo &key = *units[size_t(c.key)];
    ASSERT_TRUE(key.key);
    ASSERT_TRUE(units[size_t(last + 1)]->key);
    const int from = c.from < 0 ? key.payload.size() + c.from : c.from;
    ASSERT_LT(from + c.length, key.payload.size());
    QByteArray bytes = readAll(manifest.files[key.fileIndex].path);
    const qint64 at = key.offset + key.length - key.payload.size() + from;
    if (c.kind == recgen::Corruption::Cut) {
        bytes.remove(int(at), c.length);
    } else {
        std::mt19937 noise(c.noiseSeed);
        for (int i = 0; i < c.length; ++i)
            bytes[int(at + i)] = c.kind == recgen::Corruption::ZeroRun ? char(0) : char(noise() & 0xff);
    }
    ASSERT_TRUE(writeFile(manifest.files[key.fileIndex].path, bytes));

    const auto named = [&](const ProbeRun &run) {
        const QJsonArray stretches = run.single("summary").value("damaged").toArray();
        for (const int slot : {c.key, last}) {
            const QString t = stampText(*units[size_t(slot)]);
            const bool in = std::any_of(stretches.begin(), stretches.end(), [&](const QJsonValue &v) {
                const QJsonObject s = v.toObject();
                return s.value("from").toString() <= t && t <= s.value("to").toString();
            });
            EXPECT_TRUE(in) << t.toStdString() << " not named in " << run.standardOutput.constData();
        }
    };

    const QString avi = dir.filePath("out.avi");
    const ProbeRun aviRun = runProbe({"export", source, "--channel", "0", "--avi", avi});
    ASSERT_EQ(aviRun.exitCode, 0) << aviRun.standardError.constData();
    named(aviRun);
    const std::vector<QByteArray> got = decodedGray({"-i", avi});
    ASSERT_EQ(got.size(), count);
    for (int slot = c.key; slot <= last; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_LT(difference(got[size_t(slot)], clean[size_t(c.key - 1)]), 5.0) << "not the stand-in";
    }
    EXPECT_LT(difference(got[size_t(last + 1)], clean[size_t(last + 1)]), 5.0);

    const QString mp4 = dir.filePath("out.mp4");
    const ProbeRun mp4Run = runProbe({"export", source, "--channel", "0", "--mp4", mp4});
    ASSERT_EQ(mp4Run.exitCode, 0) << mp4Run.standardError.constData();
    named(mp4Run);
    const std::vector<double> times = pictureTimes(mp4);
    EXPECT_EQ(mp4Run.single("summary").value("pictures").toInt(), int(times.size()));
    EXPECT_EQ(times.size(), count - size_t(c.gop));

    if (c.steps == 0)
        return;
    const QString second = QStringLiteral("%1").arg(key.time, 6, 10, QLatin1Char('0'));
    const ProbeRun steps = runProbe(
        {"play", source, "--speed", "0", "--seek", "20240131", second, "--step", QString::number(c.steps), "--seconds", "0"});
    ASSERT_EQ(steps.exitCode, 0) << steps.standardError.constData();
    // Every press is answered, none by a picture of the stretch: the
    // presses past the whole pictures before it land on the next key frame
    // and on, and the stretch is named.
    int presented = 0;
    for (const QJsonObject &step : steps.ofType("step"))
        presented += step.value("pictures").toInt();
    EXPECT_EQ(presented, c.steps) << steps.standardOutput.constData();
    const QJsonObject channel = steps.single("channel");
    const QJsonObject lastShown = channel.value("last").toObject();
    const int lastIndex = c.steps > c.presented ? last + (c.steps - c.presented) : c.key - 1;
    const recgen::UnitInfo &expected = *units[size_t(lastIndex)];
    EXPECT_EQ(lastShown.value("time").toInt(), int(expected.time)) << steps.standardOutput.constData();
    EXPECT_EQ(lastShown.value("ms").toInt(), int(expected.millisecond)) << steps.standardOutput.constData();
    const std::vector<QJsonObject> statuses = steps.ofType("status");
    const bool told = std::any_of(statuses.begin(), statuses.end(),
                                  [](const QJsonObject &s) { return s.value("code").toInt() == 18; });
    if (c.steps > c.presented) {
        EXPECT_TRUE(told) << steps.standardOutput.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyPictureDamage,
    ::testing::Values(
        // HEVC, 15 pictures a second, a key frame every 10; the key picture
        // at 10:00:13.333 (200). Noise over its slice header: the decoder
        // refuses the picture.
        KeyDamage{"HevcSliceHeaderTheDecoderRefuses", recgen::VideoCodec::HEVC, false, 1, recgen::Layout::Backup,
                  15, 10, 200, recgen::Corruption::Garbage, 86, 20, 3, 8, 5},
        // Noise further into it: the decoder only logs that the entry
        // points are corrupted, and hands out a picture it did not decode.
        KeyDamage{"HevcEntryPointsTheDecoderLogsAsCorrupted", recgen::VideoCodec::HEVC, false, 1,
                  recgen::Layout::Backup, 15, 10, 200, recgen::Corruption::Garbage, 94, 20, 1, 8, 5},
        // Noise in the middle: the decoder only logs a value out of range.
        KeyDamage{"HevcNoiseTheDecoderLogsAsOutOfRange", recgen::VideoCodec::HEVC, false, 1, recgen::Layout::Backup,
                  15, 10, 200, recgen::Corruption::Garbage, 2078, 200, 4, 8, 5},
        KeyDamage{"HevcZerosInTheMiddle", recgen::VideoCodec::HEVC, false, 1, recgen::Layout::Backup, 15, 10, 200,
                  recgen::Corruption::ZeroRun, 2078, 200, 0, 8, 5},
        // (Bytes cut out: the reader skips the units they ran into, and
        // steps go past them.)
        KeyDamage{"HevcBytesCutOutOfTheMiddle", recgen::VideoCodec::HEVC, false, 1, recgen::Layout::Backup, 15, 10,
                  200, recgen::Corruption::Cut, 1000, 2365, 0, 0, 0},
        // A few bytes cut out: the unit's length then ends inside the next
        // unit's head, on bytes that read as a length (its flags and time,
        // or its time), and the decoder takes the picture and the head's
        // bytes in silence. Steps over it are answered past the stretch.
        KeyDamage{"HevcFourBytesCutItsLengthEndsOnTheNextFlags", recgen::VideoCodec::HEVC, false, 1,
                  recgen::Layout::Backup, 15, 10, 200, recgen::Corruption::Cut, 1000, 4, 0, 8, 5},
        KeyDamage{"HevcFiveBytesCutItsLengthEndsOnTheNextTime", recgen::VideoCodec::HEVC, false, 1,
                  recgen::Layout::Recorder, 15, 10, 200, recgen::Corruption::Cut, 1000, 5, 0, 0, 0},
        // H.264 CABAC of two slices, 12 pictures a second, a key frame every
        // 12, recorder layout; 243 noise bytes near the end of the key
        // picture at 10:00:09 (108), which slice threads decode in silence.
        KeyDamage{"H264NoiseNearTheEndOfAKeyPicture", recgen::VideoCodec::H264, true, 2, recgen::Layout::Recorder,
                  12, 12, 108, recgen::Corruption::Garbage, -263, 243, 3, 0, 0}),
    [](const ::testing::TestParamInfo<KeyDamage> &info) { return std::string(info.param.name); });

// A key frame not whole, met in every play direction: the stretch told
// runs forward in time (from before to), holds the lost picture, and lies
// between the whole pictures around it, whichever way they came.
struct Direction {
    const char *name;
    recgen::VideoCodec codec;
    QStringList args;
};

void PrintTo(const Direction &d, std::ostream *os)
{
    *os << d.name;
}

class WholePictureDirection : public ::testing::TestWithParam<Direction> {};

TEST_P(WholePictureDirection, TellsTheStretchForwardInTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.filesPerChannel = 1;
    spec.base = smallSpec(0, 6000, kWidth, kHeight, 20);
    spec.base.video.fps = 10;
    spec.base.video.codec = GetParam().codec;
    spec.base.startTime = QTime(10, 0, 0);
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.filePath("rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    const recgen::FileInfo &file = manifest.files[0];
    std::vector<const recgen::UnitInfo *> keys;
    for (const recgen::UnitInfo *unit : manifest.videoUnitsOf(file))
        if (unit->key)
            keys.push_back(unit);
    ASSERT_EQ(keys.size(), 3u);
    // Zeros inside the middle key frame's slice data.
    const recgen::UnitInfo &lost = *keys[1];
    QByteArray bytes = readAll(file.path);
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::ZeroRun;
    damage.at = lost.offset + lost.length - lost.payload.size() + lost.payload.size() / 2;
    damage.value = 30;
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage, 1, &error)) << error.toStdString();
    ASSERT_TRUE(writeFile(file.path, bytes));

    const ProbeRun run = runProbe(QStringList{"play", folder} + GetParam().args);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const std::string at = stampText(lost).toStdString();
    int told = 0;
    for (const QJsonObject &status : run.ofType("status")) {
        if (status.value("code").toInt() != 18)
            continue;
        const QStringList lines = status.value("text").toString().split('\n');
        ASSERT_GE(lines.size(), 2) << run.standardOutput.constData();
        SCOPED_TRACE(status.value("text").toString().toStdString());
        ++told;
        // Empty: the file's start / end.
        const std::string from = lines[0].toStdString();
        const std::string to = lines[1].isEmpty() ? std::string("9") : lines[1].toStdString();
        EXPECT_LE(from, to) << "told backwards";
        EXPECT_LE(from, at);
        EXPECT_LE(at, to);
        EXPECT_LT(from, stampText(*keys[2]).toStdString());
        EXPECT_LT(stampText(*keys[0]).toStdString(), to);
    }
    EXPECT_GE(told, 1) << run.standardOutput.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Directions, WholePictureDirection,
    ::testing::Values(
        Direction{"H264Forward64", recgen::VideoCodec::H264, {"--speed", "64", "--seconds", "1"}},
        Direction{"HevcReverse8", recgen::VideoCodec::HEVC,
                  {"--speed", "-8", "--seek", "20240131", "100005", "--seconds", "1"}},
        Direction{"H264StepBack", recgen::VideoCodec::H264,
                  {"--speed", "0", "--seek", "20240131", "100005", "--step", "-3", "--seconds", "0"}},
        Direction{"HevcStepBack", recgen::VideoCodec::HEVC,
                  {"--speed", "0", "--seek", "20240131", "100005", "--step", "-3", "--seconds", "0"}}),
    [](const ::testing::TestParamInfo<Direction> &info) { return std::string(info.param.name); });

// A lost tail: damage from some point of a channel's last file to its end
// (noise over units and their heads, noise from inside a picture, half a
// unit cut out so that the units after it move up, the file cut short), in
// both codecs and layouts at rates from 12 to 29.97. The AVI is the
// recording's time as far as what can be trusted states it: at least up to
// the last key frame its table lists inside the file (or the last picture
// read), the whole recording when whole units after the damage run on to
// its end, and never longer than the recording. Every picture is the clean
// one of its time or a stand-in inside a named stretch. The MP4 holds each
// picture at its own time, names every unit it leaves out and counts the
// units it holds.
//
// TAIL_SEED (first seed, default 1) and TAIL_COUNT (default 16) run any
// number of cases, one line each.
namespace {

enum class Tail { Noise, NoiseInPicture, UnitCut, Truncated };
const char *const kTailNames[] = {"noise", "noise-in-picture", "unit-cut", "truncated"};

struct TailCase {
    quint32 seed = 0;
    recgen::FolderSpec folder;
    Tail kind = Tail::Noise;
    int lostPicture = -1; // of the last file, from 0: the first the damage reaches (-1: 1 to 2 s before its end)
    // Noise: units of a time ten minutes on, chained as a recording's, amid it.
    bool farUnits = false;
    std::string describe() const
    {
        std::ostringstream out;
        out << "seed=" << seed << " codec=" << (folder.base.video.codec == recgen::VideoCodec::HEVC ? "hevc" : "h264")
            << " fps=" << folder.base.video.fps << (folder.base.video.ntsc ? "000/1001" : "")
            << " gop=" << folder.base.video.gop
            << " layout=" << (folder.layout == recgen::Layout::Backup ? "backup" : "recorder")
            << " files=" << folder.filesPerChannel << " tail=" << kTailNames[int(kind)] << "@" << lostPicture
            << (farUnits ? "+far-units" : "");
        return out.str();
    }
};

struct TailVerdict {
    std::string error;
    int frames = 0, pictures = 0, atLeast = 0;
    std::vector<int> wrong, unnamed;
    // Noise inside an HEVC picture passes the decoder unseen (see
    // Verdict::hevcUnseen): its pictures are measured, not required.
    bool hevcUnseen = false;
    Mp4Check mp4;
    bool timeKept() const { return error.empty() && frames >= atLeast && frames <= pictures; }
    bool right() const
    {
        return timeKept() && (wrong.empty() || hevcUnseen) && unnamed.empty() && mp4.error.empty()
               && (mp4.wrong.empty() || hevcUnseen) && mp4.unnamed.empty() && mp4.frames == mp4.said;
    }
};

QTime timeOf(const recgen::UnitInfo &u)
{
    return QTime(u.time / 10000, u.time / 100 % 100, u.time % 100, u.millisecond);
}

recgen::FolderSpec tailFolder(recgen::VideoCodec codec, recgen::Layout layout, int files, int seconds, int fps,
                              int gop)
{
    recgen::FolderSpec folder;
    folder.layout = layout;
    folder.filesPerChannel = files;
    folder.base = smallSpec(0, 1000 * seconds, kWidth, kHeight, gop);
    folder.base.startTime = QTime(10, 0, 0);
    folder.base.video.codec = codec;
    folder.base.video.fps = fps;
    folder.base.video.ntsc = fps == 30;
    return folder;
}

TailVerdict checkTail(TailCase c, std::mt19937 &random);

TailVerdict runTailCase(quint32 seed)
{
    std::mt19937 random(seed);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    TailCase c;
    c.seed = seed;
    const recgen::Layout layout = pick(0, 1) ? recgen::Layout::Recorder : recgen::Layout::Backup;
    const int files = pick(1, 3);
    const int seconds = pick(4, 6);
    const recgen::VideoCodec codec = pick(0, 1) ? recgen::VideoCodec::HEVC : recgen::VideoCodec::H264;
    static const int rates[] = {12, 15, 25, 30};
    const int fps = rates[pick(0, 3)];
    c.folder = tailFolder(codec, layout, files, seconds, fps, std::max(2, fps * pick(2, 6) / 4));
    c.kind = Tail(pick(0, 3));
    return checkTail(c, random);
}

TailVerdict checkTail(TailCase c, std::mt19937 &random)
{
    TailVerdict verdict;
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    QTemporaryDir dir;
    dir.setAutoRemove(!std::getenv("WHOLE_KEEP"));
    const QString folder = dir.filePath("rec");
    recgen::Manifest manifest;
    QString error;
    if (!recgen::writeFolder(folder, c.folder, manifest, &error)) {
        verdict.error = "recgen: " + error.toStdString();
        return verdict;
    }

    std::vector<const recgen::UnitInfo *> units;
    std::vector<QByteArray> clean;
    for (int f = 0; f < manifest.files.size(); ++f) {
        const auto video = manifest.videoUnitsOf(manifest.files[f]);
        units.insert(units.end(), video.begin(), video.end());
        const QString es = dir.filePath(QStringLiteral("clean%1.es").arg(f));
        writeFile(es, manifest.files[f].elementary);
        const auto pictures = decodedGray(
            {"-f", c.folder.base.video.codec == recgen::VideoCodec::HEVC ? "hevc" : "h264", "-i", es});
        clean.insert(clean.end(), pictures.begin(), pictures.end());
    }
    verdict.pictures = int(units.size());
    if (clean.size() != units.size()) {
        verdict.error = "clean decode";
        return verdict;
    }

    // The last 1 to 2 s of the last file, past its first picture.
    const recgen::FileInfo &file = manifest.files.last();
    const auto last = manifest.videoUnitsOf(file);
    const int rate = c.folder.base.video.fps;
    if (c.lostPicture < 0)
        c.lostPicture = std::max(1, int(last.size()) - pick(rate, 2 * rate));
    const recgen::UnitInfo &lost = *last[size_t(c.lostPicture)];
    QByteArray bytes = readAll(file.path);
    const qint64 payloadAt = lost.offset + lost.length - lost.payload.size();
    switch (c.kind) {
    case Tail::Noise:
    case Tail::NoiseInPicture: {
        const qint64 from = c.kind == Tail::Noise ? lost.offset : payloadAt + pick(0, int(lost.payload.size()) - 1);
        recgen::CorruptSpec damage;
        damage.kind = recgen::Corruption::Garbage;
        damage.at = from;
        damage.value = bytes.size() - from;
        recgen::corrupt(bytes, file, damage);
        if (c.farUnits) {
            // Four units of the file's start, ten minutes on, amid the noise.
            const recgen::UnitInfo &first = *last[1];
            QByteArray far = readAll(file.path).mid(int(first.offset), int(last[5]->offset - first.offset));
            for (int at = 0; at + 9 <= far.size();) {
                const quint32 length = qFromLittleEndian<quint32>(far.constData() + at);
                const quint32 time = qFromLittleEndian<quint32>(far.constData() + at + 5) + 600000;
                qToLittleEndian<quint32>(time, far.data() + at + 5);
                at += int(length);
            }
            const qint64 amid = from + (bytes.size() - from) / 3;
            if (amid + far.size() < bytes.size())
                bytes.replace(int(amid), far.size(), far);
        }
        break;
    }
    case Tail::UnitCut: {
        recgen::CorruptSpec damage;
        damage.kind = recgen::Corruption::Cut;
        damage.index = int(file.unitOffsets.indexOf(lost.offset));
        recgen::corrupt(bytes, file, damage);
        break;
    }
    case Tail::Truncated:
        bytes.truncate(int(payloadAt + pick(0, int(lost.payload.size()) - 1)));
        break;
    }
    writeFile(file.path, bytes);

    // What can be trusted states the recording's end: its table's last key
    // frame inside the file (whole seconds in a time table), the last
    // picture read before the damage; the whole of it where whole units
    // run on past a cut to the end.
    const int firstOfLast = verdict.pictures - int(last.size());
    QTime stated = timeOf(*units[size_t(firstOfLast + c.lostPicture - 1)]);
    for (const recgen::UnitInfo *u : last) {
        const bool inside = u->offset + u->length <= bytes.size() || c.kind != Tail::Truncated;
        if (u->key && inside) {
            const QTime listed = timeOf(*u);
            const QTime second(listed.hour(), listed.minute(), listed.second());
            stated = std::max(stated, second);
        }
    }
    verdict.atLeast = 0;
    for (const recgen::UnitInfo *u : units)
        verdict.atLeast += timeOf(*u) <= stated ? 1 : 0;
    if (c.kind == Tail::UnitCut)
        verdict.atLeast = verdict.pictures;
    verdict.hevcUnseen = c.folder.base.video.codec == recgen::VideoCodec::HEVC && c.kind == Tail::NoiseInPicture;

    const QString avi = dir.filePath("out.avi");
    const ProbeRun run =
        runProbe({"export", QFileInfo(file.path).absolutePath(), "--channel", "0", "--avi", avi});
    std::printf("[ tail ] %s", c.describe().c_str());
    if (run.exitCode != 0) {
        verdict.error = "export failed: " + run.standardError.toStdString();
        std::printf(" failed\n");
        return verdict;
    }
    const std::vector<QByteArray> got = decodedGray({"-i", avi});
    verdict.frames = int(got.size());
    checkFrames(got, verdict.pictures, clean, units, stretchesOf(run), verdict.wrong, verdict.unnamed);
    verdict.mp4 = checkMp4(QFileInfo(file.path).absolutePath(), dir.filePath("out.mp4"), c.folder.base.video, clean,
                           units);
    std::printf(" frames=%d at-least=%d pictures=%d wrong=%zu unnamed=%zu mp4=%d said=%d wrong=%zu unnamed=%zu%s "
                "verdict=%s\n",
                verdict.frames, verdict.atLeast, verdict.pictures, verdict.wrong.size(), verdict.unnamed.size(),
                verdict.mp4.frames, verdict.mp4.said, verdict.mp4.wrong.size(), verdict.mp4.unnamed.size(),
                verdict.mp4.error.empty() ? "" : (" mp4-error=" + verdict.mp4.error.substr(0, 200)).c_str(),
                verdict.right() ? "right" : verdict.timeKept() ? "time-kept" : "WRONG");
    std::fflush(stdout);
    return verdict;
}

TailVerdict expectTailRight(quint32 seed)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    const TailVerdict v = runTailCase(seed);
    EXPECT_TRUE(v.error.empty()) << v.error;
    if (!v.hevcUnseen) {
        EXPECT_EQ(listed(v.wrong), "") << "pictures written from damage";
    }
    EXPECT_EQ(listed(v.unnamed), "") << "stand-ins outside a named stretch";
    EXPECT_GE(v.frames, v.atLeast) << "the AVI ends before the recording's stated end";
    EXPECT_LE(v.frames, v.pictures) << "the AVI runs past the recording's end";
    EXPECT_TRUE(v.mp4.error.empty()) << v.mp4.error;
    if (!v.hevcUnseen) {
        EXPECT_EQ(listed(v.mp4.wrong), "") << "MP4 pictures written from damage or at another time";
    }
    EXPECT_EQ(listed(v.mp4.unnamed), "") << "MP4 units left out outside a named stretch";
    EXPECT_EQ(v.mp4.frames, v.mp4.said) << "MP4 count is not its units";
    return v;
}

} // namespace

// Named lost tails: noise over the last file's units and heads from
// 10:00:14.7 (HEVC, 29.97, two chained 8 s files), with units of a time ten
// minutes on amid it that chain as a recording's do; noise over the last two
// seconds of one 10 s H.264 file at 12 pictures a second.
struct NamedTail {
    const char *name;
    recgen::VideoCodec codec;
    recgen::Layout layout;
    int files, seconds, fps, gop;
    int lostPicture;
    bool farUnits;
};

void PrintTo(const NamedTail &c, std::ostream *os)
{
    *os << c.name;
}

class LostTail : public ::testing::TestWithParam<NamedTail> {};

TEST_P(LostTail, KeepsTheRecordingsTimeAndNoMore)
{
    const NamedTail &n = GetParam();
    TailCase c;
    c.folder = tailFolder(n.codec, n.layout, n.files, n.seconds, n.fps, n.gop);
    c.kind = Tail::Noise;
    c.lostPicture = n.lostPicture;
    c.farUnits = n.farUnits;
    std::mt19937 random(1);
    const TailVerdict v = checkTail(c, random);
    EXPECT_TRUE(v.error.empty()) << v.error;
    EXPECT_EQ(listed(v.wrong), "") << "pictures written from damage";
    EXPECT_EQ(listed(v.unnamed), "") << "stand-ins outside a named stretch";
    EXPECT_GE(v.frames, v.atLeast) << "the AVI ends before the recording's stated end";
    EXPECT_LE(v.frames, v.pictures) << "the AVI runs past the recording's end";
    EXPECT_TRUE(v.mp4.right()) << v.mp4.error << " MP4 " << v.mp4.frames << " pictures, said " << v.mp4.said
                               << ", wrong " << listed(v.mp4.wrong) << ", left out unnamed " << listed(v.mp4.unnamed);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, LostTail,
    ::testing::Values(NamedTail{"HevcNtscNoiseOverHeadsWithUnitsOfAFarTime", recgen::VideoCodec::HEVC,
                                recgen::Layout::Backup, 2, 8, 30, 30, 201, true},
                      NamedTail{"H264TwelveLastTwoSecondsOverwritten", recgen::VideoCodec::H264,
                                recgen::Layout::Backup, 1, 10, 12, 12, 96, false},
                      NamedTail{"H264NtscRecorderLastSecondOverwritten", recgen::VideoCodec::H264,
                                recgen::Layout::Recorder, 2, 5, 30, 15, 122, false}),
    [](const ::testing::TestParamInfo<NamedTail> &info) { return std::string(info.param.name); });

TEST(WholePictureProperty, ALostTailKeepsTheRecordingsTimeAndNoMore)
{
    const quint32 first = envNumber("TAIL_SEED", 1);
    const quint32 count = envNumber("TAIL_COUNT", 16);
    int right = 0, timeKept = 0, unseen = 0;
    for (quint32 seed = first; seed < first + count; ++seed) {
        const TailVerdict v = expectTailRight(seed);
        right += v.right() ? 1 : 0;
        timeKept += v.timeKept() ? 1 : 0;
        unseen += v.hevcUnseen && !v.wrong.empty() ? 1 : 0;
    }
    std::printf("[ table ] lost tails: %u cases, %d right, %d kept the recording's time, %d with HEVC damage unseen\n",
                count, right, timeKept, unseen);
}

} // namespace whole_picture_test

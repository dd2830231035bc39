// Folders made from a seed, whose side files then lie at random: the media
// source starts and ends where the data do and every seek lands where it
// lands with the true tables; every lying table is made again, where a
// player reads it or else by the listing, with the old one kept as .bad and
// its recording named once, and no true one is; the timeline's bars of
// every channel (from the time tables, or the day's map) are the data.
//
// A second kind of case lies in single entries in the middle of a table,
// where the whole-table checks do not look: the listing believes the table,
// every seek still lands where the data put it, and the reader that used
// the lying entry has the table made again (the lie kept as .bad) and its
// recording named once.
//
// A recorder day's recording map (.rdx) lies too at random (moved, cut,
// extended, another day's): the map is made again and its day named once.
//
// A third kind writes the lies while the folder's recordings play, after
// the source listed them: every seek still shows the pictures of its time,
// and every lie read is made again and named once.
//
// TABLE_LIES_SEED and TABLE_LIES_COUNT choose other cases.

#include "BackupFileStatus_Vorne.h"
#include "BuilderFixture.h"
#include "EntryTable.h"
#include "MediaSourceTestSupport.h"
#include "ReadFileThread.h"
#include "TableCheck.h"
#include "TableMender.h"
#include "DateHelpers.h"
#include "TimelineLoader.h"

#include <QDir>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

extern "C" {
#include <libavutil/log.h>
}

namespace table_lies_property_test {
using namespace mstest;

namespace {

using Rng = std::mt19937;

int pick(Rng &rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

qint32 le32(const QByteArray &b, int at)
{
    return buildertest::i32At(b, at);
}

// ---- lies in a time table (.ttx) ------------------------------------------

int ttxEntries(const QByteArray &t, int &at)
{
    return int(buildertest::ttxCountAt(t, at));
}

int hhmmssPlus(int hhmmss, int seconds)
{
    const QTime t = QTime(hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100).addSecs(seconds);
    return t.hour() * 10000 + t.minute() * 100 + t.second();
}

struct Lie {
    const char *name;
    std::function<QByteArray(QByteArray, Rng &)> apply;
    // A time table that does not parse is no table: its recording is not
    // played but reported, until the listing has made it again.
    bool unreadable = false;
};

QVector<Lie> ttxLies()
{
    using namespace buildertest;
    return {
        {"two entries swapped",
         [](QByteArray t, Rng &rng) {
             int at = 0;
             const int n = ttxEntries(t, at);
             const int i = pick(rng, 0, n - 2);
             return swapped(t, i, pick(rng, i + 1, n - 1));
         }},
        {"every time a second later",
         [](QByteArray t, Rng &) {
             int at = 0;
             const int n = ttxEntries(t, at);
             for (int i = 0; i < n; ++i)
                 putI32(t, at + 8 + 8 * i, hhmmssPlus(le32(t, at + 8 + 8 * i), 1));
             return t;
         }},
        {"pointing at the next key frame", [](QByteArray t, Rng &) { return pointingAtTheNextKeyFrame(t); }},
        {"cut",
         [](QByteArray t, Rng &rng) {
             int at = 0;
             return firstEntries(t, pick(rng, 1, ttxEntries(t, at) - 1));
         }},
        {"extended past the end",
         [](QByteArray t, Rng &rng) {
             int at = 0;
             const int n = ttxEntries(t, at);
             const qint32 offset = le32(t, at + 4 + 8 * (n - 1)) + pick(rng, 1, 4000);
             const qint32 time = hhmmssPlus(le32(t, at + 8 + 8 * (n - 1)), pick(rng, 2, 5));
             putI32(t, at, n + 1);
             Bytes extra;
             extra.i32(offset);
             extra.i32(time);
             return t + extra.m;
         }},
        {"an entry duplicated",
         [](QByteArray t, Rng &rng) {
             int at = 0;
             const int n = ttxEntries(t, at);
             const int i = pick(rng, 0, n - 1);
             putI32(t, at, n + 1);
             t.insert(at + 4 + 8 * i, t.mid(at + 4 + 8 * i, 8));
             return t;
         }},
        {"an entry before the recording", [](QByteArray t, Rng &) { return secondEarlier(t, 0); }},
        // Does not parse: the recording's own key frames place it.
        {"a count above the entries",
         [](QByteArray t, Rng &rng) {
             int at = 0;
             putI32(t, at, ttxEntries(t, at) + pick(rng, 1, 20));
             return t;
         }},
        {"a count below the entries",
         [](QByteArray t, Rng &) {
             int at = 0;
             putI32(t, at, ttxEntries(t, at) - 1);
             return t;
         }},
        {"another channel's", [](QByteArray t, Rng &) { t[5] = char((quint8(t[5]) + 1) % 16); return t; }},
        {"another day's",
         [](QByteArray t, Rng &) {
             putI32(t, 1, le32(t, 1) + 1);
             return t;
         }},
    };
}

// ---- lies in an index file (.idx) -----------------------------------------

constexpr int IDX_HEAD = 294;

int idxEntries(const QByteArray &t)
{
    return quint8(t[8]) | quint8(t[9]) << 8;
}

void setIdxCount(QByteArray &t, int n)
{
    t[8] = char(n & 0xFF);
    t[9] = char(n >> 8);
}

QVector<Lie> idxLies()
{
    using buildertest::putI32;
    return {
        {"two entries swapped",
         [](QByteArray t, Rng &rng) {
             const int n = idxEntries(t);
             const int i = pick(rng, 0, n - 2), j = pick(rng, i + 1, n - 1);
             const QByteArray a = t.mid(IDX_HEAD + 16 * i, 16);
             t.replace(IDX_HEAD + 16 * i, 16, t.mid(IDX_HEAD + 16 * j, 16));
             t.replace(IDX_HEAD + 16 * j, 16, a);
             return t;
         }},
        {"every time a second later",
         [](QByteArray t, Rng &) {
             for (int i = 0; i < idxEntries(t); ++i)
                 putI32(t, IDX_HEAD + 16 * i + 4, le32(t, IDX_HEAD + 16 * i + 4) + 1000);
             return t;
         }},
        {"pointing at the next key frame",
         [](QByteArray t, Rng &) {
             const int n = idxEntries(t);
             for (int i = 0; i + 1 < n; ++i)
                 putI32(t, IDX_HEAD + 16 * i, le32(t, IDX_HEAD + 16 * (i + 1)));
             setIdxCount(t, n - 1);
             return t.left(IDX_HEAD + 16 * (n - 1));
         }},
        {"cut",
         [](QByteArray t, Rng &rng) {
             const int keep = pick(rng, 1, idxEntries(t) - 1);
             setIdxCount(t, keep);
             return t.left(IDX_HEAD + 16 * keep);
         }},
        {"extended past the end",
         [](QByteArray t, Rng &rng) {
             const int n = idxEntries(t);
             QByteArray extra = t.mid(IDX_HEAD + 16 * (n - 1), 16);
             putI32(extra, 0, le32(extra, 0) + pick(rng, 1, 4000));
             putI32(extra, 4, le32(extra, 4) + pick(rng, 2000, 5000));
             setIdxCount(t, n + 1);
             return t + extra;
         }},
        {"an entry duplicated",
         [](QByteArray t, Rng &rng) {
             const int i = pick(rng, 0, idxEntries(t) - 1);
             setIdxCount(t, idxEntries(t) + 1);
             t.insert(IDX_HEAD + 16 * i, t.mid(IDX_HEAD + 16 * i, 16));
             return t;
         }},
        {"an entry before the recording",
         [](QByteArray t, Rng &) {
             putI32(t, IDX_HEAD + 4, -1000);
             return t;
         }},
        {"a count above the entries",
         [](QByteArray t, Rng &rng) {
             setIdxCount(t, idxEntries(t) + pick(rng, 1, 20));
             return t;
         }},
        {"a count below the entries",
         [](QByteArray t, Rng &) {
             setIdxCount(t, idxEntries(t) - 1);
             return t;
         }},
        {"another day's",
         [](QByteArray t, Rng &) {
             putI32(t, 22, le32(t, 22) + 1);
             return t;
         }},
    };
}

// ---- single entries in the middle of a table ------------------------------

// Where one entry points instead of its key frame (keys[k] of the file's
// key frames; video: every picture of the file), and how many entries after
// it leave the table so that the rest stays in order.
struct MiddleLie {
    const char *name;
    int dropped;
    std::function<qint64(const QVector<recgen::UnitInfo> &keys, const QVector<recgen::UnitInfo> &video, int k)>
        offset;
};

QVector<MiddleLie> middleLies()
{
    return {
        {"an entry at a predicted picture", 0,
         [](const QVector<recgen::UnitInfo> &keys, const QVector<recgen::UnitInfo> &video, int k) {
             for (const recgen::UnitInfo &p : video)
                 if (p.offset > keys[k].offset && !p.key)
                     return p.offset;
             return qint64(-1);
         }},
        {"an entry inside its key frame", 0,
         [](const QVector<recgen::UnitInfo> &keys, const QVector<recgen::UnitInfo> &, int k) {
             return keys[k].offset + 1 + keys[k].length / 3;
         }},
        {"an entry at the next key frame, whose own entry is gone", 1,
         [](const QVector<recgen::UnitInfo> &keys, const QVector<recgen::UnitInfo> &, int k) {
             return keys[k + 1].offset;
         }},
        {"an entry two key frames on, the one between gone", 2,
         [](const QVector<recgen::UnitInfo> &keys, const QVector<recgen::UnitInfo> &, int k) {
             return keys[k + 2].offset;
         }},
        {"an entry three key frames on, the ones between gone", 3,
         [](const QVector<recgen::UnitInfo> &keys, const QVector<recgen::UnitInfo> &, int k) {
             return keys[k + 3].offset;
         }},
    };
}

// The side file of file `index` with its middle lie; the seconds of the
// key frames it hides go to seeks.
QByteArray liedInTheMiddle(const QByteArray &side, bool backup, const recgen::Manifest &m, int index,
                           const MiddleLie &lie, QVector<QTime> &seeks)
{
    QVector<recgen::UnitInfo> keys, video;
    for (const recgen::UnitInfo &u : m.units) {
        if (u.fileIndex != index || !u.video)
            continue;
        video.append(u);
        if (u.key)
            keys.append(u);
    }
    entrytable::Table t = entrytable::Table::read(side, backup);
    const int i = entrytable::unsampledMiddle(t.records.size(), lie.dropped);
    int k = -1;
    for (int j = 0; i >= 0 && j < keys.size(); ++j)
        if (keys[j].offset == t.offset(i))
            k = j;
    EXPECT_GE(k, 0) << "no entry for a middle lie";
    if (k < 0)
        return side;
    t.setOffset(i, lie.offset(keys, video, k));
    t.records.remove(i + 1, lie.dropped);
    for (int j = k; j <= k + lie.dropped + 1 && j < keys.size(); ++j)
        seeks.append(QTime(keys[j].time / 10000, keys[j].time / 100 % 100, keys[j].time % 100));
    return t.bytes();
}

// ---- lies in a day's recording map (.rdx) ----------------------------------

constexpr int RDX_MAPS = 8 + 16 * 240;

int rdxChannels(const QByteArray &t)
{
    return qMin(16, le32(t, 4) / 1680);
}

QVector<int> markedMinutes(const QByteArray &t, int c)
{
    QVector<int> out;
    for (int m = 0; m < 1440; ++m)
        if (t[RDX_MAPS + 1440 * c + m])
            out.append(m);
    return out;
}

// A channel that has minutes marked.
int recordedChannel(const QByteArray &t, Rng &rng)
{
    QVector<int> with;
    for (int c = 0; c < rdxChannels(t); ++c)
        if (!markedMinutes(t, c).isEmpty())
            with.append(c);
    return with.isEmpty() ? 0 : with[pick(rng, 0, with.size() - 1)];
}

QByteArray shiftedMaps(QByteArray t, int minutes)
{
    const QByteArray was = t;
    for (int c = 0; c < 16; ++c)
        for (int m = 0; m < 1440; ++m)
            t[RDX_MAPS + 1440 * c + m] = was[RDX_MAPS + 1440 * c + ((m - minutes) % 1440 + 1440) % 1440];
    return t;
}

QVector<Lie> rdxLies()
{
    return {
        {"moved",
         [](QByteArray t, Rng &rng) { return shiftedMaps(t, pick(rng, 1, 30) * (pick(rng, 0, 1) ? 1 : -1)); }},
        {"cut",
         [](QByteArray t, Rng &rng) {
             const int c = recordedChannel(t, rng);
             const QVector<int> marked = markedMinutes(t, c);
             const int keep = pick(rng, 0, qMax(0, marked.size() - 1));
             for (int i = keep; i < marked.size(); ++i)
                 t[RDX_MAPS + 1440 * c + marked[i]] = 0;
             return t;
         }},
        {"extended",
         [](QByteArray t, Rng &rng) {
             const int c = recordedChannel(t, rng);
             const QVector<int> marked = markedMinutes(t, c);
             const int last = marked.isEmpty() ? 600 : marked.last();
             for (int m = last + 1; m <= qMin(1439, last + pick(rng, 1, 10)); ++m)
                 t[RDX_MAPS + 1440 * c + m] = 1;
             return t;
         }},
        {"another day's",
         [](QByteArray t, Rng &rng) {
             // Another day of the recorder: other hours, another number of
             // channels.
             t = shiftedMaps(t, 60 * pick(rng, 1, 11));
             buildertest::putI32(t, 4, 1680 * pick(rng, 1, 16));
             return t;
         }},
    };
}

// ---- one case --------------------------------------------------------------

struct Case {
    recgen::FolderSpec spec;
    QVector<int> lyingFiles;  // into the manifest's files
    QVector<int> lies;        // into ttxLies() or idxLies()
    QVector<QTime> seeks;
    // The lies are middleLies(): one entry each, where the listing's check
    // does not look.
    bool middle = false;
    // Into rdxLies(), -1 for a true map (recorder layouts).
    int rdxLie = -1;
    // The lies are written while the source plays, after it listed the
    // recordings.
    bool whilePlaying = false;
};

Case makeCase(Rng &rng)
{
    Case c;
    c.spec.layout = pick(rng, 0, 1) ? recgen::Layout::Recorder : recgen::Layout::Backup;
    c.spec.channels = pick(rng, 1, 16);
    c.spec.filesPerChannel = pick(rng, 1, 3);
    c.spec.gapSeconds = pick(rng, 0, 1) ? pick(rng, 1, 3) : 0;
    const int fps = 10;
    c.spec.base = smallSpec(0, fps, pick(rng, 3, 5) * 1000 - pick(rng, 0, 1) * 500);
    c.spec.base.video.gop = fps * pick(rng, 1, 2);
    c.spec.writeRdx = false;
    const int files = c.spec.channels * c.spec.filesPerChannel;
    const int lying = pick(rng, 1, qMin(files, 4));
    std::set<int> chosen;
    while (int(chosen.size()) < lying)
        chosen.insert(pick(rng, 0, files - 1));
    const int kinds = c.spec.layout == recgen::Layout::Backup ? ttxLies().size() : idxLies().size();
    for (int f : chosen) {
        c.lyingFiles.append(f);
        c.lies.append(pick(rng, 0, kinds - 1));
    }
    const int span = c.spec.filesPerChannel * ((c.spec.base.durationMs + 999) / 1000 + c.spec.gapSeconds);
    for (int k = 0; k < 2; ++k)
        c.seeks.append(c.spec.base.startTime.addSecs(pick(rng, 0, span - 1)));
    // Drawn last: the cases of earlier seeds keep their recordings and lies.
    if (c.spec.layout == recgen::Layout::Recorder) {
        c.spec.writeRdx = true;
        if (pick(rng, 0, 3) > 0)
            c.rdxLie = pick(rng, 0, rdxLies().size() - 1);
    }
    return c;
}

// Longer files with a key frame a second, so that a table has entries the
// listing's check does not look at; fewer channels.
Case makeMiddleCase(Rng &rng)
{
    Case c;
    c.middle = true;
    c.spec.layout = pick(rng, 0, 1) ? recgen::Layout::Recorder : recgen::Layout::Backup;
    c.spec.channels = pick(rng, 1, 4);
    c.spec.filesPerChannel = pick(rng, 1, 2);
    c.spec.gapSeconds = pick(rng, 0, 1) ? pick(rng, 1, 3) : 0;
    const int fps = 10;
    c.spec.base = smallSpec(0, fps, pick(rng, 14, 20) * 1000 - pick(rng, 0, 1) * 500);
    c.spec.writeRdx = false;
    const int files = c.spec.channels * c.spec.filesPerChannel;
    const int lying = pick(rng, 1, qMin(files, 3));
    std::set<int> chosen;
    while (int(chosen.size()) < lying)
        chosen.insert(pick(rng, 0, files - 1));
    for (int f : chosen) {
        c.lyingFiles.append(f);
        c.lies.append(pick(rng, 0, middleLies().size() - 1));
    }
    const int span = c.spec.filesPerChannel * ((c.spec.base.durationMs + 999) / 1000 + c.spec.gapSeconds);
    for (int k = 0; k < 2; ++k)
        c.seeks.append(c.spec.base.startTime.addSecs(pick(rng, 0, span - 1)));
    return c;
}

std::string describe(const Case &c)
{
    std::string s = c.spec.layout == recgen::Layout::Backup ? "backup" : "recorder";
    s += ", " + std::to_string(c.spec.channels) + " channels x " + std::to_string(c.spec.filesPerChannel)
         + " files of " + std::to_string(c.spec.base.durationMs) + " ms, gap " + std::to_string(c.spec.gapSeconds)
         + " s, gop " + std::to_string(c.spec.base.video.gop) + "; lies:";
    const QVector<Lie> lies = c.spec.layout == recgen::Layout::Backup ? ttxLies() : idxLies();
    for (int i = 0; i < c.lyingFiles.size(); ++i)
        s += " file " + std::to_string(c.lyingFiles[i]) + " "
             + (c.middle ? middleLies()[c.lies[i]].name : lies[c.lies[i]].name) + ";";
    if (c.rdxLie >= 0)
        s += std::string(" recording map ") + rdxLies()[c.rdxLie].name + ";";
    if (c.whilePlaying)
        s += " written while playing";
    return s;
}

// What the source shows: its start and end, everything from the start, and
// everything after each seek.
struct Seen {
    int startDate = 0, startTime = 0, endDate = 0, endTime = 0;
    bool timed = false;
    std::vector<std::vector<Unit>> runs;
};

Seen watch(const QString &path, int layout, const Case &c, const std::function<void()> &afterStart = {})
{
    Seen seen;
    Recorder rec;
    SourcePtr source = makeSource();
    const MEDIASOURCEINFO info = rec.info(path, ~quint64(0), layout);
    EXPECT_TRUE(source->open(&info));
    EXPECT_TRUE(waitIdle(*source, rec));
    // Nothing to start or end when no recording has a table.
    seen.timed = source->getStartTime(&seen.startDate, &seen.startTime)
                 && source->getEndTime(&seen.endDate, &seen.endTime);
    std::vector<Unit> all = rec.units();
    sortForward(all);
    seen.runs.push_back(all);
    if (afterStart)
        afterStart();
    const QDate day = c.spec.base.startDate;
    for (const QTime &t : c.seeks) {
        rec.clear();
        source->seekTo(day.year(), day.month(), day.day(), t.hour(), t.minute(), t.second());
        EXPECT_TRUE(waitIdle(*source, rec));
        std::vector<Unit> after = rec.units();
        sortForward(after);
        seen.runs.push_back(after);
    }
    return seen;
}

int seedFromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

// The timeline's view: the selected channel's bars.
class Bars : public ITimelineView
{
public:
    void clearRecords(bool overview) override
    {
        if (!overview)
            selected.clear();
    }
    void addRecord(const TIMETABLE_RECORD &record, bool overview) override
    {
        if (!overview)
            selected.append({record.start, record.end});
    }
    void dropDay(const QDate &, bool) override {}
    void range(QDateTime &start, QDateTime &end) const override
    {
        start = m_start;
        end = m_end;
    }
    void showRange(const QDateTime &start, const QDateTime &end, bool) override
    {
        m_start = start;
        m_end = end;
    }
    void resetView() override {}

    QVector<QPair<QDateTime, QDateTime>> selected;

private:
    QDateTime m_start, m_end;
};

QDateTime unitMoment(const recgen::UnitInfo &u)
{
    return toDateTime(u.date, u.time).addMSecs(u.millisecond);
}

// Each channel's bars as its recordings' data have them: from a file's
// first key frame to where its last picture ends (its time plus the step
// from the picture before it); with a day's map, files less than a second
// apart one bar (a time table's bars are its own recording's).
QMap<int, QVector<QPair<QDateTime, QDateTime>>> dataBars(const recgen::Manifest &m, bool dayMap)
{
    QMap<int, QVector<QPair<QDateTime, QDateTime>>> spans;
    for (const recgen::FileInfo &f : m.files) {
        QDateTime first, last, before;
        for (int i : f.unitIndexes) {
            const recgen::UnitInfo &u = m.units[i];
            if (!u.video)
                continue;
            if (u.key && (!first.isValid() || unitMoment(u) < first))
                first = unitMoment(u);
            if (!last.isValid() || unitMoment(u) > last) {
                before = last;
                last = unitMoment(u);
            }
        }
        const qint64 step = before.isValid() ? qBound<qint64>(0, before.msecsTo(last), 1000) : 0;
        spans[f.channel].append({first, last.addMSecs(step)});
    }
    for (auto it = spans.begin(); it != spans.end(); ++it) {
        std::sort(it->begin(), it->end());
        if (!dayMap)
            continue;
        QVector<QPair<QDateTime, QDateTime>> merged;
        for (const auto &span : qAsConst(*it)) {
            if (!merged.isEmpty() && merged.last().second.msecsTo(span.first) <= 1000)
                merged.last().second = qMax(merged.last().second, span.second);
            else
                merged.append(span);
        }
        *it = merged;
    }
    return spans;
}

// The timeline of every channel with recordings, from its first recording:
// from the day's map, or from the folder's time tables.
void expectBarsAreTheData(const recgen::Manifest &m, bool dayMap)
{
    const auto want = dataBars(m, dayMap);
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        const recgen::FileInfo *first = nullptr;
        for (const recgen::FileInfo &f : m.files)
            if (f.channel == it.key() && !first)
                first = &f;
        TimelineLoader loader;
        Bars bars;
        loader.setView(&bars);
        loader.loadRecordPath(first->path, it.key());
        QVector<QPair<QDateTime, QDateTime>> got = bars.selected;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, it.value()) << "bars of channel " << it.key() + 1;
    }
}

enum class Mode { Listed, Middle, WhilePlaying };

// The checks for the case of one seed.
void runCase(unsigned seed, Mode mode = Mode::Listed)
{
    Rng rng(seed);
    Case c = mode == Mode::Middle ? makeMiddleCase(rng) : makeCase(rng);
    if (mode == Mode::WhilePlaying) {
        c.whilePlaying = true;
        // Days that start late in a minute, so that the data cross it.
        if (pick(rng, 0, 1)) {
            c.spec.base.startTime = QTime(12, 59, 60 - pick(rng, 1, 8));
            const int span = c.spec.filesPerChannel * ((c.spec.base.durationMs + 999) / 1000 + c.spec.gapSeconds);
            for (QTime &t : c.seeks)
                t = c.spec.base.startTime.addSecs(pick(rng, 0, span - 1));
        }
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + describe(c));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::Manifest m;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.path(), c.spec, m, &error)) << error.toStdString();
    const bool backup = c.spec.layout == recgen::Layout::Backup;
    const int layout = backup ? 0 : 2;
    const QString path = backup ? dir.path() : QFileInfo(m.files[0].path).absolutePath();

    // The data's start and end: the first and the last key frame.
    std::vector<Unit> keys = manifestUnits(m, true);
    sortForward(keys);
    ASSERT_FALSE(keys.empty());

    // The lies, made before the truth is watched: a middle lie adds seeks
    // to the times it hides.
    const QVector<Lie> lies = backup ? ttxLies() : idxLies();
    QMap<QString, QByteArray> lying;  // side file -> its lying bytes, seen by the listing
    QMap<QString, QByteArray> quiet;  // the same, where the listing does not look
    QMap<QString, QString> recordingOf; // side file -> its recording's name
    std::set<int> unplayed;           // files with a table that is none
    for (int i = 0; i < c.lyingFiles.size(); ++i) {
        const recgen::FileInfo &f = m.files[c.lyingFiles[i]];
        const QString side = backup ? f.ttxPath : f.idxPath;
        recordingOf[side] = QFileInfo(f.path).fileName();
        const QByteArray was = buildertest::readFile(side);
        if (c.middle) {
            quiet[side] = liedInTheMiddle(was, backup, m, c.lyingFiles[i], middleLies()[c.lies[i]], c.seeks);
            continue;
        }
        lying[side] = lies[c.lies[i]].apply(was, rng);
        if (lies[c.lies[i]].unreadable)
            unplayed.insert(c.lyingFiles[i]);
    }
    // The day's recording map and its lie.
    QString rdxPath;
    QByteArray rdxTruth, rdxLying;
    for (const QString &extra : m.extraFiles)
        if (extra.endsWith(QStringLiteral(".rdx")))
            rdxPath = extra;
    if (!rdxPath.isEmpty())
        rdxTruth = buildertest::readFile(rdxPath);
    if (c.rdxLie >= 0 && !rdxPath.isEmpty()) {
        rdxLying = rdxLies()[c.rdxLie].apply(rdxTruth, rng);
        if (rdxLying == rdxTruth)
            rdxLying.clear();
    }
    const QString dayName = QFileInfo(QFileInfo(rdxPath).absolutePath()).fileName();

    const Seen truth = watch(path, layout, c);
    EXPECT_TRUE(truth.timed);
    EXPECT_EQ(truth.startDate * 1000000LL + truth.startTime, keys.front().date * 1000000LL + keys.front().time);
    EXPECT_EQ(truth.endDate * 1000000LL + truth.endTime, keys.back().date * 1000000LL + keys.back().time);
    if (backup || !rdxPath.isEmpty())
        expectBarsAreTheData(m, !backup);
    EXPECT_TRUE(TableMender::instance().waitIdle(120000));
    const auto writeLies = [&] {
        for (auto it = lying.cbegin(); it != lying.cend(); ++it)
            buildertest::writeFile(it.key(), it.value());
        for (auto it = quiet.cbegin(); it != quiet.cend(); ++it)
            buildertest::writeFile(it.key(), it.value());
        if (!rdxLying.isEmpty())
            buildertest::writeFile(rdxPath, rdxLying);
    };
    std::set<std::tuple<int, int, int, int>> unplayedUnits;
    for (const recgen::UnitInfo &u : m.units)
        if (unplayed.count(u.fileIndex))
            unplayedUnits.insert(std::make_tuple(u.channel, u.date, u.time, u.millisecond));
    const auto played = [&](std::vector<Unit> units) {
        units.erase(std::remove_if(units.begin(), units.end(),
                                   [&](const Unit &u) {
                                       return unplayedUnits.count(
                                                  std::make_tuple(u.channel, u.date, u.time, u.millisecond))
                                              > 0;
                                   }),
                    units.end());
        return units;
    };

    // What the mender names while the lies are watched and drawn.
    QMutex namedMutex;
    QStringList named;
    const QMetaObject::Connection naming =
        QObject::connect(&TableMender::instance(), &TableMender::tableRemade, [&](const QString &recording) {
            QMutexLocker lock(&namedMutex);
            named << recording;
        });
    if (!c.whilePlaying)
        writeLies();
    // While playing: after the source listed the recordings and played them.
    const Seen told = watch(path, layout, c, c.whilePlaying ? std::function<void()>(writeLies) : nullptr);
    if (backup || !rdxPath.isEmpty())
        expectBarsAreTheData(m, !backup);
    EXPECT_TRUE(TableMender::instance().waitIdle(120000));
    QObject::disconnect(naming);
    if (unplayed.empty() && !c.whilePlaying) {
        EXPECT_TRUE(told.timed);
        EXPECT_EQ(told.startDate, truth.startDate);
        EXPECT_EQ(told.startTime, truth.startTime);
        EXPECT_EQ(told.endDate, truth.endDate);
        EXPECT_EQ(told.endTime, truth.endTime);
    }
    ASSERT_EQ(told.runs.size(), truth.runs.size());
    for (size_t r = 0; r < truth.runs.size(); ++r) {
        SCOPED_TRACE(r == 0 ? std::string("from the start") : "after seek " + std::to_string(r));
        EXPECT_EQ(told.runs[r].size(), played(truth.runs[r]).size());
        EXPECT_TRUE(told.runs[r] == played(truth.runs[r]));
        // A seek starts every channel on a key frame.
        std::set<int> begun;
        for (const Unit &u : told.runs[r])
            if (begun.insert(u.channel).second) {
                EXPECT_TRUE(u.key) << u;
            }
    }
    QStringList byPlayer;
    {
        QMutexLocker lock(&namedMutex);
        byPlayer = named;
    }
    // A lie the players read was made again there, its recording named
    // once; the listing makes again the others and nothing else.
    const auto namedByPlayer = [&](const QString &side) { return byPlayer.contains(recordingOf.value(side)); };
    for (auto it = lying.cbegin(); it != lying.cend(); ++it)
        if (namedByPlayer(it.key())) {
            EXPECT_EQ(buildertest::readFile(it.key() + ".bad"), it.value()) << it.key().toStdString();
        }
    QStringList byListing;
    if (backup) {
        BackupFileStatus_Vorne builder;
        for (const recgen::FileInfo &f : m.files) {
            const bool lies = lying.contains(f.ttxPath) && !namedByPlayer(f.ttxPath);
            EXPECT_EQ(!recformat::timeTableProblem(f.ttxPath).isEmpty(), lies) << f.ttxPath.toStdString();
            if (!lies)
                continue;
            EXPECT_TRUE(builder.buildTimeTable(f.path));
            EXPECT_EQ(buildertest::readFile(f.ttxPath + ".bad"), lying[f.ttxPath]);
            EXPECT_TRUE(recformat::timeTableProblem(f.ttxPath).isEmpty());
            byListing << QFileInfo(f.path).fileName();
        }
    } else {
        ReadFileThread scanner;
        scanner.folder = path;
        scanner.mode = 2;
        QSignalSpy remade(&scanner, &ReadFileThread::signalTableRemade);
        scanner.slotReadFileFromIdx();
        for (const QList<QVariant> &r : remade)
            byListing << r.at(0).toString();
        for (const recgen::FileInfo &f : m.files) {
            if (lying.contains(f.idxPath) && !namedByPlayer(f.idxPath)) {
                EXPECT_EQ(buildertest::readFile(f.idxPath + ".bad"), lying[f.idxPath]);
            }
            EXPECT_TRUE(recformat::indexFileProblem(f.idxPath, f.path).isEmpty()) << f.idxPath.toStdString();
        }
    }
    // Every lie made again and named once, by a player or by the listing;
    // nothing true made again.
    QStringList wantNamed;
    for (const recgen::FileInfo &f : m.files) {
        const QString side = backup ? f.ttxPath : f.idxPath;
        if (!quiet.contains(side) && !lying.contains(side)) {
            EXPECT_FALSE(QFileInfo::exists(side + ".bad")) << side.toStdString();
            continue;
        }
        wantNamed << QFileInfo(f.path).fileName();
        EXPECT_EQ(buildertest::readFile(side + ".bad"), quiet.contains(side) ? quiet[side] : lying[side])
            << side.toStdString();
        EXPECT_FALSE(QFileInfo::exists(side + ".bad1")) << side.toStdString();
        EXPECT_TRUE((backup ? recformat::timeTableProblemEveryEntry(side, f.path)
                            : recformat::indexFileProblemEveryEntry(side, f.path))
                        .isEmpty())
            << side.toStdString();
    }
    // The day's map: made again from the data where it lied, named once
    // by its day; a true one left as it is.
    if (!rdxLying.isEmpty()) {
        wantNamed << dayName;
        EXPECT_EQ(buildertest::readFile(rdxPath + ".bad"), rdxLying);
        EXPECT_FALSE(QFileInfo::exists(rdxPath + ".bad1"));
        const QByteArray remadeMap = buildertest::readFile(rdxPath);
        for (int ch = 0; ch < c.spec.channels && ch < 16; ++ch)
            EXPECT_EQ(remadeMap.mid(RDX_MAPS + 1440 * ch, 1440), rdxTruth.mid(RDX_MAPS + 1440 * ch, 1440))
                << "map of channel " << ch + 1;
        EXPECT_GE(rdxChannels(remadeMap), qMin(16, c.spec.channels));
    } else if (!rdxPath.isEmpty()) {
        EXPECT_EQ(buildertest::readFile(rdxPath), rdxTruth);
        EXPECT_FALSE(QFileInfo::exists(rdxPath + ".bad"));
    }
    QStringList allNamed = byPlayer + byListing;
    allNamed.sort();
    wantNamed.sort();
    EXPECT_EQ(allNamed, wantNamed);

    // Made again, the tables are believed and show what the data do.
    const Seen mended = watch(path, layout, c);
    EXPECT_TRUE(mended.timed);
    EXPECT_EQ(mended.startTime, truth.startTime);
    EXPECT_EQ(mended.endTime, truth.endTime);
    for (size_t r = 0; r < truth.runs.size() && r < mended.runs.size(); ++r)
        EXPECT_TRUE(mended.runs[r] == truth.runs[r]) << "run " << r;
    if (backup || !rdxPath.isEmpty())
        expectBarsAreTheData(m, !backup);
    EXPECT_TRUE(TableMender::instance().waitIdle(120000));
}

} // namespace

class TableLiesProperty : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
};

TEST_P(TableLiesProperty, TheDataDecideWhateverTheTablesSay)
{
    const int seed = seedFromEnvironment("TABLE_LIES_SEED", 6900);
    runCase(unsigned(seed + GetParam()));
}

TEST_P(TableLiesProperty, ASingleEntryInTheMiddleDecidesNothing)
{
    const int seed = seedFromEnvironment("TABLE_LIES_SEED", 6900);
    runCase(unsigned(seed + GetParam()), Mode::Middle);
}

TEST_P(TableLiesProperty, LiesWrittenWhileTheRecordingsPlayAreFoundThere)
{
    const int seed = seedFromEnvironment("TABLE_LIES_SEED", 6900);
    runCase(unsigned(seed + GetParam()), Mode::WhilePlaying);
}

// Seeds that once failed.
TEST_F(TableLiesProperty, AnEntryAddedTwoSecondsAfterAKeyFrameNearTheEnd)
{
    // The added entry's whole second lies past the last unit by less than
    // a second.
    runCase(6956);
}

TEST_F(TableLiesProperty, TheOnlyRecordingWithATableThatIsNone)
{
    runCase(9228);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TableLiesProperty,
                         ::testing::Range(0, seedFromEnvironment("TABLE_LIES_COUNT", 24)));

} // namespace table_lies_property_test

#pragma once
// Helpers of the time-table builder and folder scanner tests: generated
// recordings, hashes, and the time table a recording should get, computed
// here from the generator's record of every unit it wrote.

#include "RecGen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <functional>

#include <gtest/gtest.h>

namespace buildertest {

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray sha256(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
}

inline QStringList folderFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A small, quick recording.
inline recgen::FileSpec smallSpec()
{
    recgen::FileSpec s;
    s.video.width = 160;
    s.video.height = 120;
    s.video.quality = 40;
    s.durationMs = 3000;
    return s;
}

class Bytes
{
public:
    void u8(unsigned v) { m.append(char(uint8_t(v))); }
    void i32(qint32 v)
    {
        const quint32 u = quint32(v);
        for (int i = 0; i < 4; ++i)
            u8((u >> (8 * i)) & 0xFF);
    }
    void raw(const QByteArray &b) { m.append(b); }
    QByteArray m;
};

struct Expectation {
    QByteArray name;          // as the table should store it
    int unitLimit = 1 << 30;  // units counted from the start of the file
    qint64 validEnd = -1;     // units must end at or before this offset
    // Damaged bytes: a unit whose head reaches into them is lost, the scan
    // goes on with the units after it.
    qint64 lostFrom = -1, lostTo = -1;
};

// The table a scan of the file's units should give: every unit marks its
// minute; only video units count toward the entries, GOP and units per
// second (last 20 measurements, each a byte counter plus one kept when it
// is 1..127 as a signed byte; 30 when nothing was measured).
inline QByteArray expectedScanTable(const recgen::Manifest &m, int fileIndex, const Expectation &e)
{
    const recgen::FileInfo &f = m.files[fileIndex];
    QByteArray map(1440, '\0');
    QVector<int> gops, secs;
    QVector<QPair<qint32, qint32>> entries;
    int gopCounter = 0, secCounter = 0, lastSecond = -1;
    auto push = [](QVector<int> &list, int counter) {
        const int v = qint8(quint8(counter + 1));
        if (v >= 1 && v <= 127)
            list.append(v);
        if (list.size() > 20)
            list.removeFirst();
    };
    for (int n = 0; n < f.unitIndexes.size() && n < e.unitLimit; ++n) {
        const recgen::UnitInfo &u = m.units[f.unitIndexes[n]];
        if (e.validEnd >= 0 && u.offset + u.length > e.validEnd)
            break;
        if (u.offset < e.lostTo && u.offset + 9 > e.lostFrom)
            continue;
        map[u.time / 10000 * 60 + u.time / 100 % 100] = 1;
        if (!u.video)
            continue;
        if (lastSecond < 0 || u.time != lastSecond) {
            push(secs, secCounter);
            secCounter = 0;
            lastSecond = u.time;
        } else {
            secCounter = (secCounter + 1) & 0xFF;
        }
        if (u.key) {
            entries.append({qint32(u.offset), u.time});
            push(gops, gopCounter);
            gopCounter = 0;
        } else {
            gopCounter = (gopCounter + 1) & 0xFF;
        }
    }
    if (entries.isEmpty())
        return QByteArray();
    auto mean = [](const QVector<int> &v) {
        if (v.isEmpty())
            return 30;
        int sum = 0;
        for (int x : v)
            sum += x;
        return sum / v.size();
    };
    Bytes b;
    b.u8(1);
    b.i32(f.startDate);
    b.u8(f.channel);
    b.u8(e.name.size());
    b.raw(e.name);
    b.u8(f.protectionFlag);
    b.raw(f.passwordField);
    b.raw(map);
    b.u8(mean(gops));
    b.u8(mean(secs));
    b.raw(QByteArray(16, '\0'));
    b.i32(entries.size());
    for (const auto &entry : entries) {
        b.i32(entry.first);
        b.i32(entry.second);
    }
    return b.m;
}

// The table built from the recording's index file: one entry per key frame,
// minutes of the entries only, GOP and units per second 30, the name bytes
// as stored in the header.
inline QByteArray expectedIndexTable(const recgen::FileInfo &f, const QByteArray &storedName)
{
    QByteArray map(1440, '\0');
    for (const recgen::KeyEntry &k : f.keyEntries)
        map[k.hhmmss / 10000 * 60 + k.hhmmss / 100 % 100] = 1;
    Bytes b;
    b.u8(1);
    b.i32(f.startDate);
    b.u8(f.channel);
    b.u8(storedName.size());
    b.raw(storedName);
    b.u8(f.protectionFlag);
    b.raw(f.passwordField);
    b.raw(map);
    b.u8(30);
    b.u8(30);
    b.raw(QByteArray(16, '\0'));
    b.i32(f.keyEntries.size());
    for (const recgen::KeyEntry &k : f.keyEntries) {
        b.i32(qint32(k.offset));
        b.i32(k.hhmmss);
    }
    return b.m;
}

// Ways a time table gets damaged, each with the reason the readers give.
struct TableDamage {
    const char *name;
    std::function<QByteArray(QByteArray)> apply;  // the good table's bytes
    const char *reason;
};

inline quint32 ttxCountAt(const QByteArray &table, int &at)
{
    at = 1498 + quint8(table[6]);
    quint32 count = 0;
    for (int i = 0; i < 4; ++i)
        count |= quint32(quint8(table[at + i])) << (8 * i);
    return count;
}

inline void putI32(QByteArray &bytes, int at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xFF);
}

// The table with every entry offset replaced by f(index, count, offset).
inline QByteArray withOffsets(QByteArray t, const std::function<qint32(int, int, qint32)> &f)
{
    int at = 0;
    const int count = int(ttxCountAt(t, at));
    for (int i = 0; i < count; ++i) {
        const int pos = at + 4 + 8 * i;
        qint32 offset = 0;
        for (int b = 0; b < 4; ++b)
            offset |= qint32(quint32(quint8(t[pos + b])) << (8 * b));
        putI32(t, pos, f(i, count, offset));
    }
    return t;
}

// The table as if its recording had begun hours later the same day: its
// entry times and minute map moved, the offsets kept.
inline QByteArray laterByHours(QByteArray t, int hours)
{
    int at = 0;
    const int count = int(ttxCountAt(t, at));
    const int mapAt = 1 + 4 + 1 + 1 + quint8(t[6]) + 1 + 32;
    const QByteArray map = t.mid(mapAt, 1440);
    for (int m = 0; m < 1440; ++m)
        t[mapAt + m] = map[(m - 60 * hours + 1440) % 1440];
    for (int i = 0; i < count; ++i) {
        const int pos = at + 4 + 8 * i + 4;
        qint32 time = 0;
        for (int b = 0; b < 4; ++b)
            time |= qint32(quint32(quint8(t[pos + b])) << (8 * b));
        putI32(t, pos, time + 10000 * hours);
    }
    return t;
}

inline qint32 i32At(const QByteArray &t, int pos)
{
    qint32 v = 0;
    for (int b = 0; b < 4; ++b)
        v |= qint32(quint32(quint8(t[pos + b])) << (8 * b));
    return v;
}

// Entries i and j (offset and time) trade places.
inline QByteArray swapped(QByteArray t, int i, int j)
{
    int at = 0;
    const int count = int(ttxCountAt(t, at));
    i = (i + count) % count;
    j = (j + count) % count;
    const QByteArray a = t.mid(at + 4 + 8 * i, 8);
    t.replace(at + 4 + 8 * i, 8, t.mid(at + 4 + 8 * j, 8));
    t.replace(at + 4 + 8 * j, 8, a);
    return t;
}

// The table's first `keep` entries, counted as such.
inline QByteArray firstEntries(QByteArray t, int keep)
{
    int at = 0;
    ttxCountAt(t, at);
    putI32(t, at, keep);
    return t.left(at + 4 + 8 * keep);
}

// Entry i's time a second earlier, its minute marked in the map.
inline QByteArray secondEarlier(QByteArray t, int i)
{
    int at = 0;
    ttxCountAt(t, at);
    const int pos = at + 4 + 8 * i + 4;
    const QTime was = QTime(0, 0).addSecs(i32At(t, pos) / 10000 * 3600 + i32At(t, pos) / 100 % 100 * 60
                                          + i32At(t, pos) % 100);
    const QTime now = was.addSecs(-1);
    putI32(t, pos, now.hour() * 10000 + now.minute() * 100 + now.second());
    t[1 + 4 + 1 + 1 + quint8(t[6]) + 1 + 32 + now.hour() * 60 + now.minute()] = char(1);
    return t;
}

// Every entry pointing at the key frame after its own; the last, with none
// after it, dropped.
inline QByteArray pointingAtTheNextKeyFrame(QByteArray t)
{
    int at = 0;
    const int count = int(ttxCountAt(t, at));
    for (int i = 0; i + 1 < count; ++i)
        putI32(t, at + 4 + 8 * i, i32At(t, at + 4 + 8 * (i + 1)));
    return firstEntries(t, count - 1);
}

// Tables that parse but lie about their recording (channel 1, 2024-01-31,
// well under 2 GB, at least three entries).
inline QVector<TableDamage> tableLies()
{
    return {
        {"every offset past the recording's end",
         [](QByteArray t) { return withOffsets(t, [](int, int, qint32) { return qint32(0x7FFF0000); }); },
         "the time table points past the end of its recording"},
        {"the second half of the offsets past the end",
         [](QByteArray t) {
             return withOffsets(t, [](int i, int n, qint32 o) { return i >= n / 2 ? qint32(0x7FFF0000 + i) : o; });
         },
         "the time table points past the end of its recording"},
        {"every offset inside the recording but beside its unit",
         [](QByteArray t) { return withOffsets(t, [](int, int, qint32 o) { return o + 1; }); },
         "the time table points where its recording has no key frame"},
        {"another channel's", [](QByteArray t) { t[5] = char(2); return t; },
         "the time table is of channel 3, its recording of channel 1"},
        {"another day's",
         [](QByteArray t) {
             putI32(t, 1, 20240305);
             return t;
         },
         "the time table is of 2024-03-05, its recording of 2024-01-31"},
        {"another first time", [](QByteArray t) { return laterByHours(t, 5); },
         "the times of the time table are not its recording's"},
        {"the first and last entries swapped", [](QByteArray t) { return swapped(t, 0, -1); },
         "the entries of the time table are out of order"},
        {"two neighbours swapped", [](QByteArray t) { return swapped(t, 1, 2); },
         "the entries of the time table are out of order"},
        {"cut to its first two thirds",
         [](QByteArray t) {
             int at = 0;
             return firstEntries(t, int(ttxCountAt(t, at)) * 2 / 3);
         },
         "the time table ends before its recording"},
        {"an entry a second before the recording", [](QByteArray t) { return secondEarlier(t, 0); },
         "the times of the time table are not its recording's"},
        {"every entry pointing at the next key frame", [](QByteArray t) { return pointingAtTheNextKeyFrame(t); },
         "the times of the time table are not its recording's"},
    };
}

// Damages to a version 1 table of at least two entries.
inline QVector<TableDamage> tableDamages()
{
    return QVector<TableDamage>{
        {"empty", [](QByteArray) { return QByteArray(); }, "the time table is empty"},
        {"cut inside the head", [](QByteArray t) { return t.left(700); }, "the time table is cut short"},
        {"cut inside the entries", [](QByteArray t) { return t.left(t.size() - 5); },
         "the time table holds fewer entries than it counts"},
        {"over-counted",
         [](QByteArray t) {
             int at = 0;
             putI32(t, at, qint32(ttxCountAt(t, at) + 3));
             return t;
         },
         "the time table holds fewer entries than it counts"},
        {"count above 86400",
         [](QByteArray t) {
             int at = 0;
             ttxCountAt(t, at);
             putI32(t, at, 86401);
             return t;
         },
         "the time table counts more entries than a table may hold"},
        {"name length byte flipped",
         [](QByteArray t) {
             t[6] = char(quint8(t[6]) ^ 0xFF);
             return t;
         },
         "the time table is cut short"},
        {"every entry time out of range",
         [](QByteArray t) {
             int at = 0;
             const quint32 count = ttxCountAt(t, at);
             for (quint32 i = 0; i < count; ++i)
                 putI32(t, at + 4 + 8 * int(i) + 4, 250000);
             return t;
         },
         "no entry of the time table lies within the recording"},
        {"not a table", [](QByteArray) { return QByteArray("not a table"); }, "the time table is cut short"},
    } + tableLies();
}

inline QString ttxOf(const QString &ssf)
{
    return ssf.left(ssf.size() - 4) + ".ttx";
}

} // namespace buildertest

#pragma once
// A side file's entries (.ttx or .idx) as records to lie in one by one, and
// the entries the reading's whole-table check looks at on disk.

#include "BuilderFixture.h"

#include <QByteArray>
#include <QVector>

#include <algorithm>
#include <set>

namespace entrytable {

constexpr int IDX_HEAD = 294;

// A side file's entries as records, their offset first.
struct Table {
    bool ttx = true;
    QByteArray head;
    QVector<QByteArray> records;

    static Table read(const QByteArray &bytes, bool ttx)
    {
        Table t;
        t.ttx = ttx;
        int at = IDX_HEAD;
        int n = 0;
        if (ttx) {
            n = int(buildertest::ttxCountAt(bytes, at));
            at += 4;
        } else {
            n = quint8(bytes[8]) | quint8(bytes[9]) << 8;
        }
        t.head = bytes.left(at);
        const int size = ttx ? 8 : 16;
        for (int i = 0; i < n; ++i)
            t.records.append(bytes.mid(at + size * i, size));
        return t;
    }
    QByteArray bytes() const
    {
        QByteArray out = head;
        if (ttx) {
            buildertest::putI32(out, out.size() - 4, records.size());
        } else {
            out[8] = char(records.size() & 0xFF);
            out[9] = char(records.size() >> 8);
        }
        for (const QByteArray &r : records)
            out += r;
        return out;
    }
    qint64 offset(int i) const { return buildertest::i32At(records[i], 0); }
    void setOffset(int i, qint64 v) { buildertest::putI32(records[i], 0, qint32(v)); }
};

// The entries the reading's check looks at on disk: the first, the last
// and six between.
inline std::set<int> sampled(int n)
{
    std::set<int> s;
    const int samples = std::min(n, 8);
    for (int k = 0; k < samples; ++k)
        s.insert(samples == 1 ? 0 : int(qint64(k) * (n - 1) / (samples - 1)));
    return s;
}

// An entry near the middle that the check does not look at once `dropped`
// entries after it are gone.
inline int unsampledMiddle(int n, int dropped)
{
    const std::set<int> s = sampled(n - dropped);
    for (int d = 0; d < n; ++d)
        for (int i : {n / 2 - d, n / 2 + d})
            if (i >= 2 && i + dropped + 2 < n && !s.count(i))
                return i;
    return -1;
}

} // namespace entrytable

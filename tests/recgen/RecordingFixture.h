#pragma once
// Helpers shared by the generator's tests: a temp folder, an independent
// walker of the written bytes in Python, and an Annex B NAL splitter.

#include "RecGen.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace recgentest {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Walks an .ssf with Python's struct module from the byte layout alone and
// returns {"records": [[tag, size]...], "units": [[offset, len, flags, time,
// payload sha256]...], "dataOffset": n, "tail": hex of bytes after the units}.
inline QJsonObject walkWithPython(const QString &path)
{
    static const char *script = R"(
import sys, json, struct, hashlib
b = open(sys.argv[1], 'rb').read()
tag, csize = struct.unpack_from('<Ii', b, 32)
assert tag == 0xFFFF0000
pos, recs, version = 40, [], 30
while True:
    t, s = struct.unpack_from('<Ii', b, pos)
    recs.append([t, s])
    if t == 0xFFF10000:
        version = struct.unpack_from('<b', b, pos + 8)[0]
    if t == 0xFFF60000:
        pos += 8
        break
    pos += s
assert pos == 40 + csize, (pos, csize)
units = []
while pos + 4 <= len(b):
    if version < 30:
        ln, fl, tm = struct.unpack_from('<HBI', b, pos)
        payload = b[pos + 7:pos + ln]
    else:
        if struct.unpack_from('<i', b, pos)[0] == -393216:  # 0xFFFA0000
            break
        ln, fl, tm = struct.unpack_from('<iBI', b, pos)
        c = pos + (14 if fl & 0x40 else 9)
        if b[c]:
            d = b[c + 5]
            c += 6 + d
        else:
            c += 1
        k = b[c]
        c += 1 + k
        payload = b[c:pos + ln]
    units.append([pos, ln, fl, tm, hashlib.sha256(payload).hexdigest()])
    pos += ln
print(json.dumps({'records': recs, 'units': units, 'dataOffset': 40 + csize, 'tail': b[pos:].hex()}))
)";
    const auto r = testsupport::runPython(script, {path});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return QJsonDocument::fromJson(r.standardOutput).object();
}

// NAL unit types of one Annex B access unit.
inline QVector<int> nalTypes(const QByteArray &au, bool hevc)
{
    QVector<int> types;
    const int n = au.size();
    for (int i = 0; i + 3 < n; ++i) {
        if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1) {
            const quint8 h = quint8(au[i + 3]);
            types.append(hevc ? (h >> 1) & 0x3f : h & 0x1f);
            i += 2;
        }
    }
    return types;
}

inline int ffmpegFrameCount(const QString &file, const char *format)
{
    const auto r = testsupport::runProcess("ffmpeg", {"-v", "error", "-f", format, "-i", file, "-f", "framemd5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    int frames = 0;
    for (const QByteArray &line : r.standardOutput.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            ++frames;
    return frames;
}

} // namespace recgentest

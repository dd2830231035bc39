#pragma once
// Runs the probe program and splits its JSON lines by type.

#include "RecGen.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace probetest {

struct ProbeRun {
    int exitCode = -1;
    std::vector<QJsonObject> lines;
    QByteArray standardOutput, standardError;

    std::vector<QJsonObject> ofType(const QString &type) const
    {
        std::vector<QJsonObject> out;
        for (const QJsonObject &o : lines)
            if (o.value("type").toString() == type)
                out.push_back(o);
        return out;
    }
    // The one line of a type (an empty object, and a failure, otherwise).
    QJsonObject single(const QString &type) const
    {
        const auto found = ofType(type);
        EXPECT_EQ(found.size(), 1u) << type.toStdString() << " lines in:\n" << standardOutput.constData();
        return found.empty() ? QJsonObject() : found.front();
    }
};

// The probe run with exactly these arguments.
inline ProbeRun runProbeAsIs(const QStringList &args)
{
    ProbeRun run;
    const auto r = testsupport::runProcess(PROBE_PROGRAM, args);
    run.exitCode = r.exitCode;
    run.standardOutput = r.standardOutput;
    run.standardError = r.standardError;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError e;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &e);
        EXPECT_EQ(e.error, QJsonParseError::NoError) << line.constData();
        EXPECT_TRUE(doc.isObject()) << line.constData();
        run.lines.push_back(doc.object());
    }
    return run;
}

// The probe run; an AVI export without its stamp, so that its pictures
// compare with a decoder's own.
inline ProbeRun runProbe(QStringList args)
{
    if (args.value(0) == QLatin1String("export") && args.contains(QStringLiteral("--avi")))
        args << QStringLiteral("--unstamped");
    return runProbeAsIs(args);
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A small H.264 recording spec: `ms` long, 25 pictures a second.
inline recgen::FileSpec smallSpec(int channel, int ms, int width = 160, int height = 120, int gop = 10)
{
    recgen::FileSpec spec;
    spec.channel = channel;
    spec.durationMs = ms;
    spec.video.width = width;
    spec.video.height = height;
    spec.video.gop = gop;
    spec.cameraName = "Gate";
    return spec;
}

inline QString backupName(int channel, const QTime &start)
{
    return QStringLiteral("CH%1_20240131_%2.ssf")
        .arg(channel + 1, 2, 10, QLatin1Char('0'))
        .arg(start.toString(QStringLiteral("HHmmss")));
}

} // namespace probetest

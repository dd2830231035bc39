// bench_builder [--size-mb N] [--files N] [--list N] [--dir PATH] [--width W --height H]
//
// 1. Writes a folder of N recordings (64) holding SIZE MB (1024) in all: one
//    recording is encoded, and its data units are repeated with later unit
//    times to fill each file.
// 2. Reads every file once to warm the page cache, then measures a
//    sequential read of all of them (1 MiB reads, like cat) and the build of
//    their time tables, both with the same warm cache, and prints the rates
//    and their ratio.
// 3. Copies a short recording and its table LIST times (5000) into another
//    folder and times its listing by the folder scanner (first listing, with
//    the protection rewrite, and the next one).
// 4. Times the table build of a 10 s recording whose size runs to 50 GB
//    past its data (a sparse file).

#include "BackupFileStatus_Vorne.h"
#include "ReadFileThread.h"
#include "RecGen.h"
#include "TimeTableBuild.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

int intArg(const QStringList &args, const QString &name, int fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

QString stringArg(const QStringList &args, const QString &name)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_builder: %s\n", qPrintable(what));
    std::exit(1);
}

void putU32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// One recording of about fileBytes: the source's header, then its units
// over and over, each round later by the source's duration.
QByteArray fillRecording(const QByteArray &source, const recgen::Manifest &m, qint64 fileBytes, int durationMs)
{
    const recgen::FileInfo &f = m.files[0];
    QByteArray out = source.left(int(f.dataOffset));
    out.reserve(int(fileBytes + 4 * 1024 * 1024));
    for (int round = 0; out.size() < fileBytes; ++round) {
        for (int index : f.unitIndexes) {
            if (out.size() >= fileBytes)
                break;
            const recgen::UnitInfo &u = m.units[index];
            QByteArray unit = source.mid(int(u.offset), u.length);
            putU32(unit, 5, u.unitTimeMs + quint32(round) * quint32(durationMs));
            out.append(unit);
        }
    }
    return out;
}

void writeOrFail(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        fail("cannot write " + path);
}

qint64 readAllFiles(const QStringList &paths)
{
    static QByteArray buffer(1 << 20, '\0');
    qint64 total = 0;
    for (const QString &p : paths) {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            fail("cannot read " + p);
        for (;;) {
            const qint64 n = f.read(buffer.data(), buffer.size());
            if (n <= 0)
                break;
            total += n;
        }
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 sizeMb = intArg(args, "--size-mb", 1024);
    const int files = intArg(args, "--files", 64);
    const int listCount = intArg(args, "--list", 5000);
    const int width = intArg(args, "--width", 1280);
    const int height = intArg(args, "--height", 720);
    QTemporaryDir temp(stringArg(args, "--dir").isEmpty() ? QDir::tempPath() + "/bench_builder-XXXXXX"
                                                          : stringArg(args, "--dir") + "/bench_builder-XXXXXX");
    if (!temp.isValid())
        fail("cannot create a temporary folder");
    QTextStream out(stdout);

    // --- source recording ---
    recgen::FileSpec spec;
    spec.video.width = width;
    spec.video.height = height;
    spec.video.fps = 25;
    spec.video.gop = 25;
    spec.video.quality = 18;
    spec.durationMs = 8000;
    spec.audio.codec = recgen::AudioCodec::ALaw;
    recgen::Manifest m;
    QString error;
    const QString sourcePath = temp.filePath("source.ssf");
    if (!recgen::writeRecording(sourcePath, spec, m, &error))
        fail(error);
    QFile sourceFile(sourcePath);
    if (!sourceFile.open(QIODevice::ReadOnly))
        fail("cannot read the source recording");
    const QByteArray source = sourceFile.readAll();
    sourceFile.close();
    const recgen::FileInfo &sf = m.files[0];
    out << "source recording: " << width << "x" << height << ", " << (sf.videoUnits + sf.audioUnits)
        << " units, average unit " << (source.size() - sf.dataOffset) / (sf.videoUnits + sf.audioUnits)
        << " bytes\n";

    // --- the folder of recordings ---
    const QString folder = temp.filePath("backup");
    QDir().mkpath(folder);
    const qint64 perFile = sizeMb * 1024 * 1024 / files;
    QStringList paths;
    QElapsedTimer timer;
    timer.start();
    {
        const QByteArray bytes = fillRecording(source, m, perFile, spec.durationMs);
        for (int i = 0; i < files; ++i) {
            const QString path = QString("%1/CH%2_20240131_%3.ssf").arg(folder).arg(i % 64 + 1, 2, 10, QChar('0')).arg(i, 6, 10, QChar('0'));
            writeOrFail(path, bytes);
            paths.append(path);
        }
    }
    out << "wrote " << files << " recordings, " << sizeMb << " MB, in " << timer.elapsed() << " ms\n";

    // Same cache state for both: everything read once just before.
    const qint64 warm = readAllFiles(paths);
    timer.restart();
    const qint64 readBytes = readAllFiles(paths);
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    if (readBytes != warm)
        fail("the files changed size");

    // The unit scan alone, without writing the tables.
    timer.restart();
    for (const QString &p : paths) {
        QFile f(p);
        VORNE_STRUCTURE::HEADERUNIT header;
        VORNE_STRUCTURE::ORVA_TTXFILE record;
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !recformat::readHeaderUnit(f, header)
            || ttxbuild::scanUnits(f, f.size(), header, record) != ttxbuild::ScanResult::Ok)
            fail("cannot scan " + p);
    }
    const double scanSeconds = timer.nsecsElapsed() / 1e9;

    BackupFileStatus_Vorne builder;
    timer.restart();
    builder.makeIndexFolder(folder);
    const double buildSeconds = timer.nsecsElapsed() / 1e9;
    int tables = 0;
    for (const QString &p : paths)
        tables += QFile::exists(p.left(p.size() - 4) + ".ttx") ? 1 : 0;
    if (tables != files)
        fail(QString("only %1 of %2 tables were built").arg(tables).arg(files));

    const double mb = readBytes / (1024.0 * 1024.0);
    const double readRate = mb / readSeconds, buildRate = mb / buildSeconds;
    out << "cache state: warm (every file read once right before both measurements)\n";
    out << QString("sequential read: %1 MB in %2 s = %3 MB/s\n").arg(mb, 0, 'f', 0).arg(readSeconds, 0, 'f', 3).arg(readRate, 0, 'f', 0);
    out << QString("table build:     %1 MB in %2 s = %3 MB/s\n").arg(mb, 0, 'f', 0).arg(buildSeconds, 0, 'f', 3).arg(buildRate, 0, 'f', 0);
    out << QString("  of which the unit scans %1 s\n").arg(scanSeconds, 0, 'f', 3);
    out << QString("build / read ratio: %1 (goal at least 0.5)\n").arg(buildRate / readRate, 0, 'f', 2);
    out.flush();
    for (const QString &p : paths)
        QFile::remove(p);

    // --- listing a folder of many recordings with tables ---
    recgen::FileSpec small;
    small.video.width = 160;
    small.video.height = 120;
    small.durationMs = 2000;
    small.password = "bench";
    recgen::Manifest sm;
    const QString smallPath = temp.filePath("small.ssf");
    if (!recgen::writeRecording(smallPath, small, sm, &error))
        fail(error);
    recgen::TtxOptions before;
    before.builtBeforeProtection = true;
    const QByteArray smallTable = recgen::timeTableBytes(sm.files[0], small, before);
    QFile smallFile(smallPath);
    smallFile.open(QIODevice::ReadOnly);
    const QByteArray smallBytes = smallFile.readAll();
    const QString listFolder = temp.filePath("list");
    QDir().mkpath(listFolder);
    for (int i = 0; i < listCount; ++i) {
        const QString base = QString("%1/CH%2_20240131_%3").arg(listFolder).arg(i % 64 + 1, 2, 10, QChar('0')).arg(i, 6, 10, QChar('0'));
        writeOrFail(base + ".ssf", smallBytes);
        writeOrFail(base + ".ttx", smallTable);
    }
    for (int pass = 0; pass < 2; ++pass) {
        ReadFileThread scanner;
        scanner.folder = listFolder;
        int items = 0, ends = 0;
        QObject::connect(&scanner, &ReadFileThread::signalAddItem, [&items] { ++items; });
        QObject::connect(&scanner, &ReadFileThread::signalEndOfReadFileList, [&ends] { ++ends; });
        timer.restart();
        scanner.slotCheckBackupFile();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (items != listCount || ends != 1)
            fail(QString("listed %1 of %2").arg(items).arg(listCount));
        out << QString("listing %1 recordings with tables (%2): %3 ms, %4 us per recording\n")
                   .arg(listCount)
                   .arg(pass == 0 ? "first, protection carried into every table" : "again, nothing to rewrite")
                   .arg(ms, 0, 'f', 1)
                   .arg(ms * 1000 / listCount, 0, 'f', 1);
    }

    // --- a recording of 10 s whose size runs to 50 GB (a sparse file) ---
    recgen::FileSpec head = small;
    head.password.clear();
    head.durationMs = 10000;
    recgen::Manifest hm;
    const QString sparsePath = temp.filePath("sparse.ssf");
    if (!recgen::writeRecording(sparsePath, head, hm, &error))
        fail(error);
    {
        QFile grow(sparsePath);
        if (!grow.resize(qint64(50) << 30))
            fail("cannot make the sparse recording");
    }
    timer.restart();
    if (!builder.buildTimeTable(sparsePath))
        fail("no table for the sparse recording");
    out << QString("table of a 10 s recording sized 50 GB (sparse): %1 ms\n").arg(timer.nsecsElapsed() / 1e6, 0, 'f', 1);
    QFile::remove(sparsePath);
    return 0;
}

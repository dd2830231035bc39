/*
 * Writes test recordings that each start at their own millisecond, with a time table beside each,
 * and reads back from the manifest the time their pictures cover. Both functions meet in that
 * manifest: writing fills it, and pictureSpan looks a file up there by index.
 */
#include "SpanFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace acceptance {

bool writeSpanFolder(const QString &path, const QVector<SpanFile> &files, int fps, int width, int height,
                     GeneratedFolder &out, QString *error)
{
    out.path = path;
    if (!QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("cannot make ") + path;
        return false;
    }
    // A failure returns at once; files written by earlier rounds stay on disk and in the manifest.
    for (const SpanFile &file : files) {
        recgen::FileSpec fs;
        fs.channel = file.channel;
        // The start is split in two: 09:30:00.250 gives a start time and name of 09:30:00 and a
        // firstUnitMs of 250.
        const QDateTime whole = file.start.addMSecs(-file.start.time().msec());
        fs.startDate = whole.date();
        fs.startTime = whole.time();
        fs.firstUnitMs = file.start.time().msec();
        fs.durationMs = file.durationMs;
        fs.video.width = width;
        fs.video.height = height;
        fs.video.fps = fps;
        fs.video.gop = fps;
        fs.cameraName = QByteArray("Cam") + QByteArray::number(file.channel + 1);
        const QString name = QStringLiteral("%1/CH%2_%3_%4")
                                 .arg(path)
                                 .arg(file.channel + 1, 2, 10, QLatin1Char('0'))
                                 .arg(whole.date().toString(QStringLiteral("yyyyMMdd")),
                                      whole.time().toString(QStringLiteral("HHmmss")));
        if (!recgen::writeRecording(name + QStringLiteral(".ssf"), fs, out.manifest, error))
            return false;
        // Taken by reference so that the path set here lands in the manifest itself; the time
        // table needs this entry, so the recording is written first.
        recgen::FileInfo &info = out.manifest.files.last();
        info.ttxPath = name + QStringLiteral(".ttx");
        // QSaveFile puts the table under its final name only on commit, so a failed write leaves
        // no partial table.
        QSaveFile table(info.ttxPath);
        if (!table.open(QIODevice::WriteOnly) || table.write(recgen::timeTableBytes(info, fs)) < 0 || !table.commit()) {
            if (error)
                *error = QStringLiteral("cannot write ") + info.ttxPath;
            return false;
        }
    }
    return true;
}

PictureSpan pictureSpan(const recgen::Manifest &manifest, int fileIndex, int fps)
{
    PictureSpan span;
    // Earliest start and latest end are kept, so unit order does not matter; without video units
    // both times stay invalid.
    for (const recgen::UnitInfo *u : manifest.videoUnitsOf(manifest.files[fileIndex])) {
        // Dates and times are packed decimals: 93005 gives 9, 30 and 5.
        const QDateTime at(QDate(u->date / 10000, u->date / 100 % 100, u->date % 100),
                           QTime(u->time / 10000, u->time / 100 % 100, u->time % 100, u->millisecond), Qt::UTC);
        if (!span.first.isValid() || at < span.first)
            span.first = at;
        // Whole milliseconds, rounded down: 30 fps gives 33. fps must not be zero.
        const QDateTime end = at.addMSecs(1000 / fps);
        if (!span.end.isValid() || end > span.end)
            span.end = end;
    }
    return span;
}

} // namespace acceptance

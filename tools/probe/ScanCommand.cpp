// probe scan: the folder scanner run as the main window runs it, on a thread
// of its own, its signals collected through queued connections.
//
//   probe scan PATH [--recorder]
//
// PATH is a folder, or a recording whose folder is scanned and of which only
// that recording is reported. --recorder lists a recorder day (or hour)
// folder by its .idx files; without it the folder is a backup folder.
// Note that scanning a backup folder carries the protection data of each
// recording into its time table, as the player does.
//
// Lines: {"type":"item"} per recording the scanner reports: "status" "listed"
// for one listed (label, side file, recording, channel, date, start and end,
// protected), "unreadable" for one without a table that cannot get one
// (recording, reason), "table_error" for one whose table cannot be used
// (recording, side file, table_error); {"type":"tables_missing"} when the
// scanner asks for time tables to be built instead of listing (with the
// recordings that have none); {"type":"end"} last, with the numbers listed,
// unreadable and with table errors, and whether the scanner's end signal came.

#include "FolderCommands.h"
#include "Probe.h"

#include "FolderNames.h"
#include "ReadFileThread.h"
#include "RecordFormat.h"
#include "SideFiles.h"
#include "TimeTable.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <limits>

namespace probe {

namespace {

QJsonObject stamp(int date, int time)
{
    return QJsonObject{{"date", date}, {"time", time}};
}

// Start and end of a time table: its first and last entries within the
// recording, the day moving on where the times wrap past midnight.
void tableItem(const QString &path, QJsonObject &item)
{
    VORNE_STRUCTURE::ORVA_TTXFILE table;
    const QString problem = recformat::timeTableProblem(path, &table);
    if (!problem.isEmpty()) {
        item["table_error"] = problem;
        return;
    }
    const QVector<int> inSpan = table.entriesInSpan();
    item["channel"] = int(table.channel);
    item["camera"] = QString::fromUtf8(table.nameBytes().split('\0').first());
    item["entries"] = int(table.count);
    if (inSpan.size() != int(table.count))
        item["entries_outside"] = int(table.count) - inSpan.size();
    const QVector<int> days = table.entryDayOffsets();
    const QDate start(table.date / 10000, table.date / 100 % 100, table.date % 100);
    const QDate end = start.isValid() ? start.addDays(days[inSpan.last()]) : QDate();
    item["start"] = stamp(table.date, table.times[inSpan.first()]);
    item["end"] = stamp(end.isValid() ? end.year() * 10000 + end.month() * 100 + end.day() : table.date,
                        table.times[inSpan.last()]);
}

// Channel from the index file's name (hhmmsscc.idx), times from its entries.
void indexItem(const QString &path, const QString &recordingPath, QJsonObject &item)
{
    item["channel"] = QFileInfo(path).fileName().mid(6, 2).toInt();
    QFile file(path);
    VORNE_STRUCTURE::VORNE_IDXFILE index;
    if (!file.open(QIODevice::ReadOnly) || !recformat::readIndexFile(file, index)) {
        item["index_error"] = QStringLiteral("cannot read the index file");
        return;
    }
    // The entries a reader follows: in order and inside the recording.
    const qint64 size = recordingPath.isEmpty() ? std::numeric_limits<qint64>::max() : QFileInfo(recordingPath).size();
    const QVector<int> kept = index.orderedEntries(0, size);
    item["entries"] = kept.size();
    if (kept.size() != index.entries.size())
        item["entries_dropped"] = index.entries.size() - kept.size();
    recformat::ClockTime first, last;
    if (kept.isEmpty()) {
        item["index_error"] = QStringLiteral("no entry of the index file is in order inside the recording");
    } else if (index.entryClockTime(kept.first(), first) && index.entryClockTime(kept.last(), last)) {
        item["start"] = stamp(first.date, first.time);
        item["end"] = stamp(last.date, last.time);
    } else {
        item["index_error"] = QStringLiteral("the index file's start is no valid date");
    }
}

QString baseName(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

int scanCommand(const QStringList &args)
{
    QString path;
    bool recorder = false;
    for (const QString &a : args) {
        if (a == QLatin1String("--recorder"))
            recorder = true;
        else if (a.startsWith(QLatin1String("--")) || !path.isEmpty())
            return fail(QStringLiteral("unexpected argument '%1'").arg(a));
        else
            path = a;
    }
    if (path.isEmpty())
        return fail(QStringLiteral("scan needs a PATH"));
    const QFileInfo target(path);
    if (!target.exists())
        return fail(QStringLiteral("no such file or folder: %1").arg(path), 1);
    const QString folder = target.isDir() ? target.absoluteFilePath() : target.absolutePath();
    // A recording named on the command line: only its own side file counts.
    const QString onlyBase = target.isDir() ? QString() : baseName(target.fileName()).toCaseFolded();
    if (!QDir(folder).isReadable())
        return fail(QStringLiteral("cannot read the folder %1").arg(folder), 1);

    auto *scanner = new ReadFileThread;
    scanner->folder = folder;
    scanner->nameFilter = QStringLiteral("*.ssf");
    scanner->mode = recorder ? 2 : 0;

    QObject collector;
    QEventLoop loop;
    int listed = 0, unreadable = 0, tableErrors = 0;
    bool endSignal = false;
    bool tablesMissing = false;

    // Read once: looking a recording up must not list the folder per item.
    const FolderNames names(folder);
    const auto wanted = [&](const QString &fileName) {
        return onlyBase.isEmpty() || baseName(fileName).toCaseFolded() == onlyBase;
    };

    // Index files the listing made again, by recording: the old one's name.
    QMap<QString, QString> remade;
    QObject::connect(
        scanner, &ReadFileThread::signalTableRemade, &collector,
        [&](QString recording, QString keptAs) { remade[recording] = keptAs; }, Qt::QueuedConnection);
    QObject::connect(
        scanner, &ReadFileThread::signalAddItem, &collector,
        [&](QString label, QString sideFile, qint32 date, bool isProtected) {
            if (!wanted(sideFile))
                return;
            QJsonObject item{{"type", "item"},    {"status", "listed"},         {"label", label},
                             {"side_file", sideFile}, {"date", int(date)}, {"protected", isProtected}};
            const QString recording = names.sideFile(sideFile, QStringLiteral(".ssf"));
            item["recording"] = recording.isEmpty() ? QJsonValue() : QJsonValue(recording);
            const QString sidePath = QDir(folder).filePath(sideFile);
            if (recorder)
                indexItem(sidePath, recording.isEmpty() ? QString() : QDir(folder).filePath(recording), item);
            else
                tableItem(sidePath, item);
            if (!recording.isEmpty() && remade.contains(recording))
                item["kept_as"] = remade.value(recording);
            printLine(item);
            ++listed;
        },
        Qt::QueuedConnection);
    QObject::connect(
        scanner, &ReadFileThread::signalUnreadableItem, &collector,
        [&](QString recording, QString reason) {
            if (!wanted(recording))
                return;
            printLine(QJsonObject{{"type", "item"}, {"status", "unreadable"}, {"recording", recording},
                                  {"reason", reason}});
            ++unreadable;
        },
        Qt::QueuedConnection);
    QObject::connect(
        scanner, &ReadFileThread::signalTableError, &collector,
        [&](QString recording, QString sideFile, QString reason) {
            if (!wanted(recording))
                return;
            printLine(QJsonObject{{"type", "item"}, {"status", "table_error"}, {"recording", recording},
                                  {"side_file", sideFile}, {"table_error", reason}});
            ++tableErrors;
        },
        Qt::QueuedConnection);
    QObject::connect(
        scanner, &ReadFileThread::signalEndCheckFile, &collector,
        [&](int recordings) {
            tablesMissing = true;
            QJsonArray without;
            for (const QString &name : QDir(folder).entryList({QStringLiteral("*.ssf")}, QDir::Files,
                                                              QDir::Name | QDir::IgnoreCase)) {
                if (names.sideFile(name, QStringLiteral(".ttx")).isEmpty())
                    without.append(name);
            }
            printLine(QJsonObject{{"type", "tables_missing"}, {"recordings", recordings}, {"without_table", without}});
            loop.quit();
        },
        Qt::QueuedConnection);
    QObject::connect(
        scanner, &ReadFileThread::signalEndOfReadFileList, &collector,
        [&] {
            endSignal = true;
            loop.quit();
        },
        Qt::QueuedConnection);

    // The scan runs on a thread of its own without an event loop; nothing is
    // posted to it, so stopping it is the flag and a join.
    QThread *thread = QThread::create([&] {
        scanner->slotCheckBackupFile();
        // Queued behind every signal of the scan, so it ends the wait even
        // when no end signal comes.
        QMetaObject::invokeMethod(&collector, [&] { loop.quit(); }, Qt::QueuedConnection);
    });
    thread->start();
    loop.exec();
    scanner->stop = 1;
    thread->wait();
    delete thread;
    delete scanner;

    printLine(QJsonObject{{"type", "end"},
                          {"folder", folder},
                          {"layout", recorder ? "recorder" : "backup"},
                          {"listed", listed},
                          {"unreadable", unreadable},
                          {"table_errors", tableErrors},
                          {"tables_missing", tablesMissing},
                          {"end_signal", endSignal}});
    return 0;
}

} // namespace probe

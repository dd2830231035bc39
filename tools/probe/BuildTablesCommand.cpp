// probe build-tables: the missing time tables of a folder built through the
// time-table driver, on an index thread of its own as the main window does,
// its progress relayed queued.
//
//   probe build-tables PATH
//
// PATH is a folder (every recording without a table) or one recording.
//
// Lines: {"type":"progress"} per recording the builder handled;
// {"type":"table"} per recording that had no usable table before, with
// status "written" (and what the new table holds), "rebuilt" (the same, for
// a damaged table, with its table_error and the name it is kept under) or
// "refused" (with a reason); {"type":"summary"} last. The folder's .ttx
// files are compared before and after the build; a usable table that
// changed is reported as "changed" (the builder never rebuilds one).

#include "FolderCommands.h"
#include "Probe.h"

#include "BackupFileStatusPack.h"
#include "BackupFileStatus_Vorne.h"
#include "FolderNames.h"
#include "SideFiles.h"
#include "TimeTable.h"
#include "TimeTableBuild.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QThread>

namespace probe {

namespace {

// Case-folded name -> (name, SHA-256 of the bytes) of every .ttx file.
QMap<QString, QPair<QString, QByteArray>> tableSnapshot(const QString &folder)
{
    QMap<QString, QPair<QString, QByteArray>> snapshot;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.ttx")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        QFile file(dir.filePath(name));
        QByteArray hash;
        if (file.open(QIODevice::ReadOnly)) {
            QCryptographicHash sha(QCryptographicHash::Sha256);
            sha.addData(&file);
            hash = sha.result();
        }
        snapshot.insert(name.toCaseFolded(), qMakePair(name, hash));
    }
    return snapshot;
}

QString refusalReason(const QString &recordingPath)
{
    return ttxbuild::buildRefusal(recordingPath, recordingIsWritable(recordingPath), true);
}

// The name a damaged table was kept under: a "<table>.bad..." file that
// was not there before.
QString keptAs(const QDir &dir, const QString &table, const QStringList &before)
{
    for (const QString &name : dir.entryList({table + QStringLiteral(".bad*")}, QDir::Files, QDir::Name))
        if (!before.contains(name))
            return name;
    return QString();
}

QJsonObject writtenTable(const QString &tablePath)
{
    QJsonObject line{{"status", "written"}};
    QFile file(tablePath);
    line["bytes"] = file.size();
    VORNE_STRUCTURE::ORVA_TTXFILE table;
    if (!file.open(QIODevice::ReadOnly) || !recformat::readTimeTable(file, table)) {
        line["status"] = QStringLiteral("unreadable");
        return line;
    }
    line["channel"] = int(table.channel);
    line["date"] = table.date;
    line["entries"] = int(table.count);
    line["first_time"] = table.times.first();
    line["last_time"] = table.times.last();
    line["gop"] = int(table.gop);
    line["units_per_second"] = int(table.unitsPerSecond);
    line["protected"] = table.protectionFlag != 0;
    return line;
}

} // namespace

int buildTablesCommand(const QStringList &args)
{
    QString path;
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("--")) || !path.isEmpty())
            return fail(QStringLiteral("unexpected argument '%1'").arg(a));
        path = a;
    }
    if (path.isEmpty())
        return fail(QStringLiteral("build-tables needs a PATH"));
    const QFileInfo target(path);
    if (!target.exists())
        return fail(QStringLiteral("no such file or folder: %1").arg(path), 1);
    if (!target.isDir() && !sidefiles::hasExtension(target.fileName(), QStringLiteral(".ssf")))
        return fail(QStringLiteral("not a recording (.ssf) or folder: %1").arg(path), 1);
    const QString folder = target.isDir() ? target.absoluteFilePath() : target.absolutePath();
    const QDir dir(folder);
    if (!dir.isReadable())
        return fail(QStringLiteral("cannot read the folder %1").arg(folder), 1);

    QStringList recordings;
    if (target.isDir()) {
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
            if (sidefiles::hasExtension(name, QStringLiteral(".ssf")))
                recordings << name;
    } else {
        recordings << target.fileName();
    }

    const auto before = tableSnapshot(folder);
    const FolderNames namesBefore(folder);
    const QStringList filesBefore = dir.entryList(QDir::Files);
    // Tables that exist but cannot be used: the builder makes them again.
    QMap<QString, QString> damaged;
    for (const QString &name : recordings) {
        const QString had = namesBefore.sideFile(name, QStringLiteral(".ttx"));
        if (!had.isEmpty()) {
            const QString problem = recformat::timeTableProblem(dir.filePath(had));
            if (!problem.isEmpty())
                damaged.insert(name, problem);
        }
    }

    BackupFileStatusPack pack;
    pack.setIndexJob(folder, 0, nullptr);
    if (!target.isDir())
        pack.setIndexFiles({target.absoluteFilePath()});

    QObject collector;
    int handled = 0;
    QObject::connect(&pack, &BackupFileStatusPack::signalTTXProgress, &collector, [&](int value) {
        ++handled;
        printLine(QJsonObject{{"type", "progress"}, {"value", value}, {"handled", handled},
                              {"recordings", recordings.size()}});
    });

    // The index thread: builds, then releases the builders on the same thread.
    QThread *indexThread = QThread::create([&pack] {
        pack.start();
        pack.destroy();
    });
    QEventLoop loop;
    QObject::connect(indexThread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    indexThread->start();
    loop.exec();
    indexThread->wait();
    delete indexThread;
    // Progress still queued behind the end.
    QCoreApplication::sendPostedEvents();

    const auto after = tableSnapshot(folder);
    const FolderNames namesAfter(folder);
    int present = 0, written = 0, rebuilt = 0, refused = 0, changed = 0;
    for (const QString &name : recordings) {
        const QString had = namesBefore.sideFile(name, QStringLiteral(".ttx"));
        const QString has = namesAfter.sideFile(name, QStringLiteral(".ttx"));
        QJsonObject line;
        if (damaged.contains(name)) {
            const QString problem = recformat::timeTableProblem(dir.filePath(has));
            if (!has.isEmpty() && problem.isEmpty()) {
                ++rebuilt;
                line = writtenTable(dir.filePath(has));
                line["status"] = QStringLiteral("rebuilt");
                line["kept_as"] = keptAs(dir, had, filesBefore);
            } else {
                ++refused;
                line = QJsonObject{{"status", "refused"}, {"reason", refusalReason(dir.filePath(name))}};
            }
            line["table_error"] = damaged.value(name);
        } else if (!had.isEmpty()) {
            ++present;
            const auto old = before.value(had.toCaseFolded());
            const auto now = after.value(has.toCaseFolded());
            if (has.isEmpty() || old.second != now.second) {
                ++changed;
                line = QJsonObject{{"status", "changed"}};
            } else {
                continue;
            }
        } else if (!has.isEmpty()) {
            line = writtenTable(dir.filePath(has));
            if (line["status"].toString() == QLatin1String("written"))
                ++written;
            else
                ++refused;
        } else {
            ++refused;
            line = QJsonObject{{"status", "refused"}, {"reason", refusalReason(dir.filePath(name))}};
        }
        line["type"] = QStringLiteral("table");
        line["recording"] = name;
        line["table"] = has.isEmpty() ? QJsonValue() : QJsonValue(has);
        printLine(line);
    }
    int newTables = 0;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (!before.contains(it.key()))
            ++newTables;
    printLine(QJsonObject{{"type", "summary"},
                          {"folder", folder},
                          {"recordings", recordings.size()},
                          {"present", present},
                          {"written", written},
                          {"rebuilt", rebuilt},
                          {"refused", refused},
                          {"changed", changed},
                          {"tables_before", before.size()},
                          {"tables_after", after.size()},
                          {"new_tables", newTables}});
    return 0;
}

} // namespace probe

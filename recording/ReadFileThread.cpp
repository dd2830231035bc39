#include "ReadFileThread.h"

#include "FolderNames.h"
#include "SideFiles.h"
#include "TableMender.h"
#include "TableCheck.h"
#include "TimeTable.h"
#include "TimeTableBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

const QString kTtxFilter = QStringLiteral("*.ttx");
const QString kIdxFilter = QStringLiteral("*.idx");

QStringList listFiles(const QString &folder, const QString &pattern)
{
    QDir dir(folder);
    return dir.entryList(QStringList(pattern), QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString baseName(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(recformat::MAX_SIDE_FILE_SIZE);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

ReadFileThread::ReadFileThread(QObject *parent) : QObject(parent)
{
    writableCheck = [](const QString &path) {
        const QFileInfo info(path);
        return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
    };
    // Listing needs read permission, opening what is listed search
    // permission; an empty listing would not tell the two cases apart.
    folderReadableCheck = [](const QString &folder) {
        const QFileInfo info(folder);
        return !info.isDir() || (info.isReadable() && info.isExecutable());
    };
}

void ReadFileThread::reportUnlisted(const QString &name, const QString &reason, int badChannel)
{
    if (badChannel >= 0)
        emit signalChannelOutOfRange(name, badChannel);
    else if (reason.isEmpty() && notBuilt.contains(name))
        emit signalTableNotBuilt(name);
    else
        emit signalUnreadableItem(name, reason.isEmpty() ? QStringLiteral("no time table") : reason);
}

void ReadFileThread::slotCheckBackupFile()
{
    if (folderReadableCheck && !folderReadableCheck(folder)) {
        emit signalFolderUnreadable(folder);
        emit signalEndOfReadFileList();
        return;
    }
    if (mode == 2) {
        slotReadFileFromIdx();
        return;
    }
    const QStringList recordings = listFiles(folder, nameFilter);
    if (recordings.isEmpty()) {
        emit signalEndOfReadFileList();
        return;
    }
    // By base name: a stray table must not hide a recording without one.
    QSet<QString> tables;
    for (const QString &name : listFiles(folder, kTtxFilter))
        tables.insert(baseName(name).toCaseFolded());
    // A recording that can never get a table (empty, damaged header,
    // read-only media) must not hold up the listing of the others.
    const QDir dir(folder);
    bool missing = false;
    for (const QString &name : recordings) {
        const QString path = dir.filePath(name);
        if (!tables.contains(baseName(name).toCaseFolded())
            && ttxbuild::buildRefusal(path, isWritable(path)).isEmpty()) {
            missing = true;
            break;
        }
    }
    // Right after a cancelled build nothing is built again: what it left
    // without a table is reported.
    if (missing && notBuilt.isEmpty())
        emit signalEndCheckFile(recordings.size());
    else
        slotReadFile(false);
}

void ReadFileThread::slotReadFile(bool _createTTXfile)
{
    const QDir dir(folder);
    const QStringList tables = listFiles(folder, kTtxFilter);
    const FolderNames names(folder);
    // After a build (also one cancelled) a recording it tried and left
    // without a table had nothing to index.
    const bool built = _createTTXfile || !notBuilt.isEmpty();
    for (const QString &name : tables) {
        if (stop.load() == 1)
            break;
        const QString ttxPath = dir.filePath(name);
        const QString ssfName = names.sideFile(name, QStringLiteral(".ssf"));
        // A table whose recording is gone places nothing to play.
        if (ssfName.isEmpty())
            continue;
        // The recording itself, as for one without a table: a table does
        // not make an empty or damaged recording playable.
        int badChannel = -1;
        const QString refusal = ttxbuild::buildRefusal(dir.filePath(ssfName), true, false, &badChannel);
        if (!refusal.isEmpty()) {
            reportUnlisted(ssfName, refusal, badChannel);
            continue;
        }
        bool recordingProtected = false;
        if (!_createTTXfile)
            recordingProtected = updateProtection(ttxPath, dir.filePath(ssfName));

        VORNE_STRUCTURE::ORVA_TTXFILE table;
        const QString problem = recformat::timeTableProblem(ttxPath, &table);
        if (!problem.isEmpty()) {
            emit signalTableError(ssfName, name, problem);
            continue;
        }
        QByteArray cameraName = table.nameBytes();
        const int zero = cameraName.indexOf('\0');
        if (zero >= 0)
            cameraName.truncate(zero);
        // A damaged entry outside the recording is not its start.
        const int first = table.times[table.entriesInSpan().first()];
        // One pass, so that a "%1" in a camera name stays as it is.
        const QString label = QStringLiteral("[CH:%1] %2 (%3:%4:%5)")
                                  .arg(QString::number(int(table.channel) + 1), QString::fromUtf8(cameraName),
                                       twoDigits(first / 10000), twoDigits(first / 100 % 100), twoDigits(first % 100));
        // The recording's own switch counts too: on read-only media its
        // table may still be the one made before it was protected.
        emit signalAddItem(label, name, table.date, table.protectionFlag != 0 || recordingProtected);
    }
    for (const QString &name : listFiles(folder, nameFilter)) {
        if (stop.load() == 1)
            break;
        if (!names.sideFile(name, QStringLiteral(".ttx")).isEmpty())
            continue;
        const QString path = dir.filePath(name);
        // A recording the cancelled build never came to may well have key
        // frames.
        int badChannel = -1;
        const QString reason =
            ttxbuild::buildRefusal(path, isWritable(path), built && !notBuilt.contains(name), &badChannel);
        reportUnlisted(name, reason, badChannel);
    }
    emit signalEndOfReadFileList();
}

void ReadFileThread::slotReadFileAfterBuild(QStringList _notBuilt)
{
    notBuilt = _notBuilt;
    slotReadFile(true);
}

bool ReadFileThread::updateProtection(const QString &ttxPath, const QString &ssfPath)
{
    QFile recording(ssfPath);
    if (!recording.open(QIODevice::ReadOnly))
        return false;
    VORNE_STRUCTURE::HEADERUNIT header;
    const bool headerRead = recformat::readHeaderUnit(recording, header);
    recording.close();
    if (!headerRead || header.auth.protectionSwitch == 0)
        return false;
    if (writableCheck && !writableCheck(ttxPath))
        return true;
    const QByteArray before = readAll(ttxPath);
    const QByteArray after = ttxbuild::patchProtection(before, header);
    if (after.isEmpty() || after == before)
        return true;
    // Through a temporary file: a table is never left half written.
    QSaveFile out(ttxPath);
    if (!out.open(QIODevice::WriteOnly))
        return true;
    if (out.write(after) != after.size())
        out.cancelWriting();
    else
        out.commit();
    return true;
}

QString ReadFileThread::remakeIndexFile(const QString &idxPath, const QString &ssfPath)
{
    const QString problem = recformat::indexFileProblem(idxPath, ssfPath);
    if (problem.isEmpty())
        return QString();
    // Read-only media: what reads it corrects it in memory; named once.
    const auto correctedOnly = [&] {
        TableMender::instance().tellCorrectedForSession(idxPath, QFileInfo(ssfPath).fileName(), problem);
        return QString();
    };
    if (!isWritable(idxPath))
        return correctedOnly();
    QFile file(ssfPath);
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !recformat::readHeaderUnit(file, header))
        return QString();
    VORNE_STRUCTURE::VORNE_IDXFILE made;
    QString keptAs;
    if (!recformat::indexFromRecording(file, file.size(), header, made))
        return QString();
    {
        // A player may have had it made again meanwhile.
        std::lock_guard<std::mutex> lock(recformat::sideFileReplaceMutex());
        if (recformat::indexFileProblem(idxPath, ssfPath).isEmpty())
            return QString();
        if (!recformat::replaceIndexFile(idxPath, made, &keptAs))
            return correctedOnly();
        if (keptAs.isEmpty())
            return QString();
    }
    qWarning("%s: %s; made again from the recording, the old one kept as %s", qUtf8Printable(idxPath),
             qUtf8Printable(problem), qUtf8Printable(keptAs));
    return QFileInfo(keptAs).fileName();
}

void ReadFileThread::slotReadFileFromIdx()
{
    QFileInfo info(folder);
    const QString dayFolder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    int day = QFileInfo(dayFolder).fileName().toInt();
    if (day < 19700000 && QFileInfo(dayFolder).isDir())
        day = QFileInfo(QFileInfo(dayFolder).absolutePath()).fileName().toInt();
    const int year = day / 10000, month = day / 100 % 100, dom = day % 100;

    const FolderNames names(dayFolder);
    const QDir dir(dayFolder);
    for (const QString &name : listFiles(dayFolder, kIdxFilter)) {
        if (stop.load() == 1)
            break;
        const int hhmmss = name.left(6).toInt();
        const int channel = name.mid(6, 2).toInt();
        if (channel >= recformat::CHANNEL_COUNT) {
            emit signalChannelOutOfRange(name, channel);
            continue;
        }
        const QString ssfName = names.sideFile(name, QStringLiteral(".ssf"));
        // An index whose recording is gone places nothing to play.
        if (ssfName.isEmpty())
            continue;
        // An index that does not serve its recording is made again, as a
        // damaged time table is, and the recording named.
        const QString keptAs = remakeIndexFile(dir.filePath(name), dir.filePath(ssfName));
        if (!keptAs.isEmpty())
            emit signalTableRemade(ssfName, keptAs);
        const QString label = QStringLiteral("[CH:%1] %3/%4/%5 (%6:%7:%8)")
                                  .arg(twoDigits(channel + 1), QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')),
                                       twoDigits(month), twoDigits(dom), twoDigits(hhmmss / 10000),
                                       twoDigits(hhmmss / 100 % 100), twoDigits(hhmmss % 100));
        emit signalAddItem(label, name, day, false);
    }
    emit signalEndOfReadFileList();
}

/*
 * Makes the .ttx time table of .ssf recordings, one by one or for a folder. The public build calls
 * lead to build(), which keeps a usable table, else fills a record from the .idx file or, failing
 * that, from a scan, and hands it to store(); buildTimeTableFromIdx() takes the same path without
 * the scan. The cancel flag is checked between these stages and passed into the scan. The folder
 * and list builds also note in m_notReached the recordings a cancel left without a table.
 */
#include "BackupFileStatus_Vorne.h"

#include "FolderNames.h"
#include "SideFiles.h"
#include "TableCheck.h"
#include "TimeTableBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSsf = QStringLiteral(".ssf");
const QString kTtx = QStringLiteral(".ttx");
const QString kIdx = QStringLiteral(".idx");

// Recordings of a folder, sorted by name without regard to case.
QStringList recordingNames(const QString &folder)
{
    QStringList names;
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : all) {
        if (sidefiles::hasExtension(name, kSsf))
            names.append(name);
    }
    return names;
}

QString joinPath(const QString &folder, const QString &name)
{
    // Adds a slash only where one is missing, so "/rec" and "/rec/" both give "/rec/a.ssf".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

bool recordingIsWritable(const QString &recordingPath)
{
    const QFileInfo info(recordingPath);
    // The folder counts too, because the table is created as a new file beside the recording.
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

BackupFileStatus_Vorne::BackupFileStatus_Vorne() : m_writable(recordingIsWritable) {}

BackupFileStatus *BackupFileStatus_Vorne::setSiteId(BackupFileStatus *id)
{
    BackupFileStatus *stored = id ? id : this;
    m_siteId.store(stored);
    return stored;
}

void BackupFileStatus_Vorne::setStatusFlag()
{
    quint8 expected = 0;
    // Only 0 becomes 1; another value is left as it is.
    m_status.compare_exchange_strong(expected, 1);
}

void BackupFileStatus_Vorne::clearStatus()
{
    m_status.store(0);
    m_counter16.store(0);
    m_counter8.store(0);
}

qulonglong BackupFileStatus_Vorne::siteId() const
{
    // The id is the stored object's address used as a number. After setSiteId(nullptr) that is the
    // builder itself, and this is the value the pack compares closed ids with.
    return qulonglong(reinterpret_cast<quintptr>(m_siteId.load()));
}

bool BackupFileStatus_Vorne::makeIndexFolder(QString folder)
{
    const FolderNames names(folder);
    m_notReached.clear();
    for (const QString &name : recordingNames(folder)) {
        if (isCancelled()) {
            // The loop goes on after a cancel instead of breaking off, so that every remaining
            // recording gets listed.
            m_notReached.append(name);
            continue;
        }
        // A scan cut short by the cancel leaves the recording unbuilt, not
        // without key frames.
        if (!build(joinPath(folder, name), names) && isCancelled())
            m_notReached.append(name);
        // Sent for a recording that failed as well, so the count of signals follows the recordings
        // handled, not the tables made.
        emit signalMakeIndexProgressValue(1);
    }
    emit signalFinishedCycle(siteId());
    return !isCancelled();
}

bool BackupFileStatus_Vorne::makeIndexFiles(QString folder, QStringList files)
{
    const FolderNames names(folder);
    QStringList wanted;
    // Both sides are cleaned before they are compared, so "/rec//a.ssf" in the list still matches
    // "/rec/a.ssf".
    for (const QString &f : files)
        wanted.append(QDir::cleanPath(f));
    m_notReached.clear();
    for (const QString &name : recordingNames(folder)) {
        const QString path = joinPath(folder, name);
        const QString clean = QDir::cleanPath(path);
        // An exact match goes first: where "A.ssf" and "a.ssf" are both listed, each finds its own
        // entry. Only then is case ignored, for paths spelled differently from the folder's
        // listing.
        int i = wanted.indexOf(clean);
        if (i < 0) {
            for (int k = 0; k < wanted.size() && i < 0; ++k) {
                if (wanted[k].compare(clean, Qt::CaseInsensitive) == 0)
                    i = k;
            }
        }
        // Recordings that were not asked for are skipped without a signal. The other way round, a
        // listed path that is not in the folder is passed over and does not show up in
        // m_notReached.
        if (i < 0)
            continue;
        if (isCancelled()) {
            m_notReached.append(name);
            continue;
        }
        if (!build(path, names) && isCancelled())
            m_notReached.append(name);
        // The value is the position in the caller's list, not a count. The folder is walked in
        // name order, so a list of b.ssf, a.ssf reports 1 first and then 0.
        emit signalMakeIndexProgressValue(i);
    }
    emit signalFinishedCycle(siteId());
    return !isCancelled();
}

bool BackupFileStatus_Vorne::buildTimeTable(const QString &path)
{
    return build(path, FolderNames(folderOf(path)));
}

bool BackupFileStatus_Vorne::buildTimeTableFromIdx(const QString &path)
{
    const FolderNames names(folderOf(path));
    if (isCancelled() || !m_writable(path))
        return false;
    const QString table = names.sideFile(fileNameOf(path), kTtx);
    if (hasUsableTable(path, table))
        return true;
    VORNE_STRUCTURE::ORVA_TTXFILE record;
    return recordFromIdx(path, names, record) && store(path, table, record);
}

bool BackupFileStatus_Vorne::build(const QString &path, const FolderNames &names)
{
    // Checked before any reading, so a read-only place costs no scan whose table could not be
    // stored. It also means false here even if a usable table exists.
    if (isCancelled() || !m_writable(path))
        return false;
    const QString name = fileNameOf(path);
    const QString table = names.sideFile(name, kTtx);
    if (hasUsableTable(path, table))
        return true;
    VORNE_STRUCTURE::ORVA_TTXFILE record;
    // The scan runs when there is no .idx or when it was refused, since || stops at the first
    // success. A cancel during the .idx attempt also gets here, and store() checks the flag again
    // before writing.
    const bool made = (!names.sideFile(name, kIdx).isEmpty() && recordFromIdx(path, names, record))
                      || recordFromScan(path, record);
    return made && store(path, table, record);
}

bool BackupFileStatus_Vorne::hasUsableTable(const QString &path, const QString &table) const
{
    // An empty problem text means the table can be used.
    return !table.isEmpty() && recformat::timeTableProblem(joinPath(folderOf(path), table)).isEmpty();
}

bool BackupFileStatus_Vorne::store(const QString &path, const QString &table,
                                   const VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    // Last look at the cancel flag before something is written.
    if (isCancelled())
        return false;
    // A table that exists here could not be used: it is kept beside the
    // new one, never overwritten.
    if (!table.isEmpty()) {
        {
            // A player may have had it made again meanwhile.
            std::lock_guard<std::mutex> lock(recformat::sideFileReplaceMutex());
            // Checked again under the lock: a table made since build() looked is kept, and no
            // replacement is signalled.
            if (hasUsableTable(path, table))
                return true;
            if (!recformat::replaceTimeTable(joinPath(folderOf(path), table), record, &m_keptAs))
                return false;
        }
        // Sent after the lock's block has ended, so a directly connected receiver does not run
        // while the mutex is held.
        emit signalTableReplaced(fileNameOf(path));
        return true;
    }
    return recformat::writeTimeTable(sidefiles::replaceExtension(path, kTtx), record);
}

bool BackupFileStatus_Vorne::recordFromScan(const QString &path, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    QFile file(path);
    const qint64 size = file.size();
    if (size < ttxbuild::MIN_RECORDING_SIZE || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    VORNE_STRUCTURE::HEADERUNIT header;
    // No table for a channel the player cannot show: the listing names it.
    if (!recformat::readHeaderUnit(file, header) || header.file.channel >= recformat::CHANNEL_COUNT)
        return false;
    ttxbuild::fillHead(header, true, record);
    // Starts at -1 so that a first value of 0 is told as well.
    int told = -1;
    const auto progress = [this, &told](qint64 done, qint64 total) {
        // Whole thousandths: 5 MB of 2000 MB gives 2. The product is formed in 64 bits and only
        // the quotient is narrowed to int.
        const int permille = total > 0 ? int(done * 1000 / total) : 1000;
        if (permille != told) {
            told = permille;
            emit signalMakeIndexScanProgress(permille);
        }
    };
    // The scan gets the address of the cancel flag, so a cancel() from another thread can reach it
    // while it runs. Any result but Ok means no table.
    return ttxbuild::scanUnits(file, size, header, record, &m_cancelled, progress) == ttxbuild::ScanResult::Ok;
}

bool BackupFileStatus_Vorne::recordFromIdx(const QString &path, const FolderNames &names,
                                           VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    QFile file(path);
    const qint64 size = file.size();
    if (isCancelled() || size < ttxbuild::MIN_RECORDING_SIZE || !file.open(QIODevice::ReadOnly))
        return false;
    VORNE_STRUCTURE::HEADERUNIT header;
    const bool headerRead = recformat::readHeaderUnit(file, header);
    file.close();
    if (!headerRead || header.file.channel >= recformat::CHANNEL_COUNT)
        return false;

    const QString idxName = names.sideFile(fileNameOf(path), kIdx);
    QFile idxFile(joinPath(folderOf(path), idxName));
    VORNE_STRUCTURE::VORNE_IDXFILE index;
    // The empty name is tested first; without that, the path would be the folder itself.
    if (idxName.isEmpty() || !idxFile.open(QIODevice::ReadOnly) || !recformat::readIndexFile(idxFile, index))
        return false;
    ttxbuild::fillHead(header, false, record);
    if (!ttxbuild::entriesFromIndex(index, header, size, record))
        return false;
    // Another recording's index, or one that lies, gives a table that
    // lies: the scan makes it instead.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // The recording is opened a second time for this check of the finished record against its
    // data; an empty text means that they agree.
    return recformat::timeTableMismatch(record, file, size, header).isEmpty();
}

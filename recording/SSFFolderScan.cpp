#include "SSFFolderScan.h"

#include "MediaSourceCodes.h"
#include "RecordFormat.h"
#include "SideFiles.h"
#include "TableCheck.h"
#include "TimeTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

const char NO_TIMETABLE_TEXT[] = "There is no '*.ttx' file. Please create timetable.";

void appendChannel(QString &list, int channel)
{
    if (!list.isEmpty())
        list += QStringLiteral(" / ");
    list += QStringLiteral("Ch.%1").arg(channel + 1);
}

// A recording left out of its channel is named with it: the channel's
// export and its tile can then tell which time is missing.
void appendRecording(QString &list, int channel, const QString &fileName)
{
    appendChannel(list, channel);
    list += QStringLiteral(": ") + fileName;
}

enum class TableRead { Missing, Damaged, Ok };

// The recording's time table, found by the side-file rules.
TableRead readTimeTableOf(const QString &recording, VORNE_STRUCTURE::ORVA_TTXFILE &table)
{
    const QString side = sidefiles::findSideFile(recording, QStringLiteral(".ttx"));
    if (side.isEmpty())
        return TableRead::Missing;
    QFile file(side);
    if (!file.open(QIODevice::ReadOnly))
        return TableRead::Missing;
    // One that does not parse (a count above its entries) places nothing:
    // the recording's own key frames do, and it is made again.
    if (file.size() > recformat::MAX_SIDE_FILE_SIZE)
        return recformat::loadCheckedTimeTable(recording, table) ? TableRead::Ok : TableRead::Damaged;
    const QByteArray bytes = file.read(recformat::MAX_SIDE_FILE_SIZE + 1);
    if (table.parse(bytes) < 0)
        return recformat::loadCheckedTimeTable(recording, table) ? TableRead::Ok : TableRead::Damaged;
    // Another recording's table would put this one on its channel.
    if (!recformat::holdAgainstRecording(recording, table))
        return TableRead::Damaged;
    return TableRead::Ok;
}

// The channel a recording's header names; -1 when it cannot be read.
int recordingChannel(const QString &path)
{
    QFile file(path);
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!file.open(QIODevice::ReadOnly) || !recformat::readHeaderUnit(file, header))
        return -1;
    return header.file.channel;
}

// Entries of the folder, sorted by name so that reports and ties do not
// depend on the file system's order.
QFileInfoList folderEntries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
}

bool isRecording(const QFileInfo &entry)
{
    return entry.isFile() && sidefiles::hasExtension(entry.fileName(), QStringLiteral(".ssf"));
}

// Channel written at positions 6 and 7 of a recorder file name (hhmmsscc),
// read as a decimal number; 0 when no digit stands there.
int recorderChannel(const QString &fileName)
{
    const QString digits = fileName.toLower().mid(6, 2);
    int value = 0;
    int count = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        ++count;
    }
    return count > 0 ? value : 0;
}

} // namespace

SSFFolderScan::SSFFolderScan(const MEDIASOURCEINFO &info, const std::atomic<bool> &active, AddFile addFile,
                             Report report)
    : m_info(info), m_active(active), m_addFile(std::move(addFile)), m_report(std::move(report))
{
}

void SSFFolderScan::forEachRecording(const QString &folder, const std::function<void(const QFileInfo &)> &take)
{
    for (const QFileInfo &entry : folderEntries(folder)) {
        if (!m_active)
            break;
        if (!isRecording(entry))
            continue;
        try {
            take(entry);
        } catch (const std::exception &) {
            // One bad entry does not end the scan.
        }
    }
}

bool SSFFolderScan::run()
{
    return m_info.layoutMode == 2 ? scanRecordingFolder(m_info.path) : scanBackupFolder(m_info.path);
}

bool SSFFolderScan::scanBackupFolder(const QString &path)
{
    const QFileInfo target(path);
    if (path.isEmpty() || !target.exists())
        return false;

    QString mismatches;
    QString invalid;

    // Password check and hand-over of one recording whose table was read.
    const auto take = [&](const QFileInfo &entry, const VORNE_STRUCTURE::ORVA_TTXFILE &table) {
        const int channel = table.channel;
        if (int8_t(table.protectionFlag) > 0
            && !recformat::passwordMatches(table.passwordField, m_info.password)) {
            appendChannel(mismatches, channel);
            return;
        }
        // A table whose entries all lie outside the recording places it
        // nowhere in time: as unusable as an empty one.
        if (table.offsets.isEmpty() || table.entriesInSpan().isEmpty()) {
            appendRecording(invalid, channel, entry.fileName());
            return;
        }
        m_addFile(channel, entry.filePath(), sidefiles::findSideFile(entry.filePath(), QStringLiteral(".ttx")),
                  false);
    };

    if (target.isDir()) {
        forEachRecording(path, [&](const QFileInfo &entry) {
            VORNE_STRUCTURE::ORVA_TTXFILE table;
            // A recording without a table is left out here: the folder
            // list shows it for building one. A damaged table is
            // reported for the channel the recording names.
            const TableRead read = readTimeTableOf(entry.filePath(), table);
            if (read == TableRead::Damaged) {
                const int channel = recordingChannel(entry.filePath());
                if (channel >= 0)
                    appendRecording(invalid, channel, entry.fileName());
            }
            if (read == TableRead::Ok)
                take(entry, table);
        });
    } else {
        // One recording: every recording of its folder on the same channel,
        // or that recording alone.
        int chosen = -1;
        VORNE_STRUCTURE::ORVA_TTXFILE own;
        const bool recording = sidefiles::hasExtension(target.fileName(), QStringLiteral(".ssf"));
        if (recording && readTimeTableOf(target.filePath(), own) == TableRead::Ok)
            chosen = own.channel;
        if (!m_info.onlyNamedFile) {
            bool unnamed = false;
            forEachRecording(target.absolutePath(), [&](const QFileInfo &entry) {
                VORNE_STRUCTURE::ORVA_TTXFILE table;
                const TableRead read = readTimeTableOf(entry.filePath(), table);
                if (read == TableRead::Ok) {
                    if (int(table.channel) == chosen)
                        take(entry, table);
                } else if (read == TableRead::Damaged && chosen >= 0 && recordingChannel(entry.filePath()) == chosen) {
                    // A file of the chosen channel is named, so that its
                    // time can be told missing.
                    appendRecording(invalid, chosen, entry.fileName());
                } else {
                    unnamed = true;
                }
            });
            if (unnamed) {
                if (!invalid.isEmpty())
                    invalid += QStringLiteral(" / ");
                invalid += QString::fromLatin1(NO_TIMETABLE_TEXT);
            }
        } else if (recording && target.isFile() && m_active) {
            if (chosen < 0)
                invalid = QString::fromLatin1(NO_TIMETABLE_TEXT);
            else
                take(QFileInfo(target.absoluteFilePath()), own);
        }
    }

    if (!mismatches.isEmpty())
        m_report(SOURCE_STATUS_PASSWORD_MISMATCH, mismatches.toUtf8());
    if (!invalid.isEmpty())
        m_report(SOURCE_STATUS_NO_TIMETABLE, invalid.toUtf8());
    return true;
}

bool SSFFolderScan::scanRecordingFolder(const QString &path)
{
    QFileInfo target(path);
    if (path.isEmpty() || !target.exists())
        return false;
    const QString folder = target.isDir() ? target.filePath() : target.absolutePath();
    const bool alone = m_info.onlyNamedFile && !target.isDir();
    forEachRecording(folder, [&](const QFileInfo &entry) {
        if (alone && entry.fileName() != target.fileName())
            return;
        const QString index = sidefiles::findSideFile(entry.filePath(), QStringLiteral(".idx"));
        if (!index.isEmpty())
            m_addFile(recorderChannel(entry.fileName()), entry.filePath(), index, true);
    });
    return true;
}

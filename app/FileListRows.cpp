/*
 * Keeps a recording's details in the item data of its tree row and works out the tile grid for a
 * folder of recordings. makeRow parses a label once; the searches and rowStart read the same
 * columns and roles back, so a value moved in one place must move in the others. Both folder
 * counts share one scan and differ only in how they learn a file's channel: from the time table
 * inside it or from digits in its name.
 */
#include "FileListRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTreeWidget>

#include <algorithm>

#include "DateHelpers.h"
#include "TimeTable.h"

namespace filelist {

QTreeWidgetItem *findRow(QTreeWidget *list, const QString &fileName)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->topLevelItem(i);
        if (row->data(1, Qt::UserRole).toString() == fileName)
            return row;
    }
    return nullptr;
}

QTreeWidgetItem *findRowByLabel(QTreeWidget *list, const QString &label, int date)
{
    // Qt::MatchFixedString compares whole texts ignoring case.
    for (QTreeWidgetItem *row : list->findItems(label, Qt::MatchFixedString, 0))
        if (row->data(0, Qt::UserRole).toInt() == date)
            return row;
    return nullptr;
}

QTreeWidgetItem *makeRow(const QString &label, const QString &fileName, int date, bool isProtected)
{
    // "[CH:n] ... (hh:mm:ss)": the camera name between may hold brackets,
    // so the channel is read from the front and the time from the end.
    static const QRegularExpression channelPattern(QStringLiteral("^\\[CH:(\\d+)\\]"));
    static const QRegularExpression timePattern(QStringLiteral("\\((\\d\\d):(\\d\\d):(\\d\\d)\\)$"));
    const QRegularExpressionMatch channel = channelPattern.match(label);
    const QRegularExpressionMatch time = timePattern.match(label);
    if (!channel.hasMatch())
        return nullptr;
    // Made without a parent, so the caller must add the row to a list or delete it.
    auto *row = new QTreeWidgetItem;
    row->setText(0, label);
    row->setData(0, Qt::UserRole, date);
    // Labels number channels from 1, the role from 0: "[CH:3]" is stored as 2.
    row->setData(0, ChannelRole, channel.captured(1).toInt() - 1);
    // A label without a time still gets its row, but the role stays unset and rowStart then
    // returns an invalid QDateTime.
    if (time.hasMatch())
        row->setData(0, StartTimeRole,
                     QTime(time.captured(1).toInt(), time.captured(2).toInt(), time.captured(3).toInt()));
    row->setData(1, Qt::UserRole, fileName);
    row->setData(2, Qt::UserRole, isProtected);
    row->setIcon(0, QIcon(isProtected ? QStringLiteral(":/ORVA/images/ic_pb_lock_16.png")
                                      : QStringLiteral(":/ORVA/images/ic_pb_nor_24.png")));
    return row;
}

QDateTime rowStart(const QTreeWidgetItem *row)
{
    const int date = row->data(0, Qt::UserRole).toInt();
    // Splits yyyymmdd by its digits: 20240315 gives 2024, then 315 / 100 = 3, then 15. A row
    // without a date reads as 0, which is no valid day.
    const QDate day(date / 10000, date % 10000 / 100, date % 100);
    const QTime time = row->data(0, StartTimeRole).toTime();
    // The label pattern accepts two digits of any value, so a time such as 25:00:00 is caught
    // here.
    if (!day.isValid() || !time.isValid())
        return QDateTime();
    return recordedTime(day, time);
}

int gridForChannels(int channels)
{
    if (channels <= 4)
        return 4;
    if (channels <= 9)
        return 9;
    if (channels <= 16)
        return 16;
    if (channels <= 36)
        return 36;
    // Everything above 36 ends here, however large.
    return 64;
}

namespace {

// -1: no folder; else the highest channel + 1 that `channelOf` finds among
// the regular files whose name holds `ext`.
template <typename ChannelOf>
int countChannels(const QString &folder, const QString &ext, ChannelOf channelOf)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return -1;
    // A path that is not a folder counts as one without channels, so the callers return the
    // smallest grid, 4, and not 0.
    if (!info.isDir())
        return 0;
    // Gaps count too: files for channels 0 and 5 give 6, hence a grid of 9.
    int count = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // The name is lowered before the search, so `ext` must be given in lower case.
        if (!entry.isFile() || !entry.fileName().toLower().contains(ext))
            continue;
        // A channel the player cannot show opens no tile: it must not
        // stretch the grid.
        const int channel = channelOf(entry);
        if (channel >= 0 && channel < recformat::CHANNEL_COUNT)
            count = std::max(count, channel + 1);
    }
    return count;
}

} // namespace

int countChannelsFromTtx(const QString &folder)
{
    const int count = countChannels(folder, QStringLiteral(".ttx"), [](const QFileInfo &entry) {
        VORNE_STRUCTURE::ORVA_TTXFILE table;
        QFile file(entry.filePath());
        // -1 lies outside the channel range, so a table that cannot be opened or read is passed
        // over by the scan.
        if (!file.open(QIODevice::ReadOnly) || !recformat::readTimeTable(file, table))
            return -1;
        return int(table.channel);
    });
    return count < 0 ? 0 : gridForChannels(count);
}

int countChannelsFromIdx(const QString &folder)
{
    const int count = countChannels(folder, QStringLiteral(".idx"), [](const QFileInfo &entry) {
        const QString name = entry.fileName().toLower();
        // The channel is the two digits at positions 6 and 7: "rec_ab05.idx" gives 5. A name
        // without them counts as channel 0.
        if (name.size() < 8 || !name.at(6).isDigit() || !name.at(7).isDigit())
            return 0;
        return name.mid(6, 2).toInt();
    });
    return count < 0 ? 0 : gridForChannels(count);
}

} // namespace filelist

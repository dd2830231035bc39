#pragma once
// Rows of the recording list and the channel count of a folder.

#include <QDateTime>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace filelist {

// Item data under Qt::UserRole + n of column 0 (besides the date under
// Qt::UserRole): the start time and the channel, taken from the scanner's
// label when the row is made.
constexpr int StartTimeRole = Qt::UserRole + 1;
constexpr int ChannelRole = Qt::UserRole + 2;

// The row of `fileName` (exact name: names differing in case are different
// files), or null.
QTreeWidgetItem *findRow(QTreeWidget *list, const QString &fileName);

// The row of the recording date `date` (yyyymmdd) whose label equals
// `label` ignoring case, or null. A folder listing's labels carry no date,
// so the same label on another day is another recording.
QTreeWidgetItem *findRowByLabel(QTreeWidget *list, const QString &label, int date);

// A new row for the scanner's report; null when the label does not carry
// the channel and start time the scanner always writes.
QTreeWidgetItem *makeRow(const QString &label, const QString &fileName, int date, bool isProtected);

// The row's start: its date and start time, local; invalid when either is.
QDateTime rowStart(const QTreeWidgetItem *row);

// Tiles for all channels of a backup folder (from its .ttx files) or of a
// recorder folder (from its .idx names), rounded up to a square grid.
int countChannelsFromTtx(const QString &folder);
int countChannelsFromIdx(const QString &folder);
// The grid for `channels` channels: 4, 9, 16, 36 or 64.
int gridForChannels(int channels);

} // namespace filelist

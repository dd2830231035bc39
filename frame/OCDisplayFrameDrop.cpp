// Drag and drop on the page: a tile dragged to another cell swaps with the
// tile there or opens a new row or column at an edge; text dropped from other
// applications becomes queued create requests. Nothing outside input is
// trusted: every item is counted and its numbers checked, a dropped path must
// be an existing recording or folder, and the create slots check again.
// GUI thread only.

#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"

#include "Configuration.h"
#include "DateHelpers.h"
#include "Editions.h"
#include "TableCheck.h"
#include "TimeTable.h"
#include "UiHelpers.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QRegularExpression>
#include <QUrl>

namespace {

// A dragged tile travels as text such as ROW:0:COL:1, and the source of the drop decides how text
// is read. Drops from the page itself go to dropInternal, which checks the text against the
// present grid before it rearranges anything. Others go to dropExternal, which emits one create
// signal per accepted item; recordings then pass through slotCreateFileItem, where the path is
// resolved again. The drag events keep dragActive and dragPos up to date for paintEvent, and
// dropEvent clears pressedWidget once it has read it.
constexpr int kPermissionSite = 1;
constexpr int kPermissionFavorite = 32;

// Empty fields vanish, so positions count only filled ones: SITE::5 gives two parts, not three.
// The separator is a regular expression, hence the bracketed characters the callers pass.
QStringList splitParts(const QString &text, const char *separator)
{
    return text.split(QRegularExpression(QString::fromLatin1(separator)), Qt::SkipEmptyParts);
}

// Negative, empty or oversized text fails, and out is then 0 rather than its earlier value.
bool toKey(const QString &text, qulonglong &out)
{
    bool ok = false;
    out = text.toULongLong(&ok);
    return ok;
}

// Takes negative numbers too, which dropExternal needs for channel -1.
bool toNumber(const QString &text, int &out)
{
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

// A dropped recording: an existing .ssf file or a folder, by its canonical
// path; empty for anything else.
QString droppedRecording(const QString &path, bool &isFile)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.exists())
        return QString();
    // Set before the later checks, so it is meaningful only when the returned path is not empty.
    isFile = info.isFile();
    if (isFile && info.suffix().compare(QLatin1String("ssf"), Qt::CaseInsensitive) != 0)
        return QString();
    if (!isFile && !info.isDir())
        return QString();
    return info.canonicalFilePath();
}

} // namespace

// A tile at row 0, column 1 with site key 7 and channel 3 gives ROW:0:COL:1:SITE:7:CHANNEL:3.
// Without a site the text ends after the column, which still makes the four parts dropInternal
// asks for.
QString OCDisplayFrame::dragText() const
{
    QString text = QStringLiteral("ROW:%1:COL:%2").arg(pressRow).arg(pressColumn);
    ISite *site = pressedWidget ? pressedWidget->getSite(0) : nullptr;
    if (site && site->getSiteInfo())
        text += QStringLiteral(":SITE:%1:CHANNEL:%2").arg(site->getSiteInfo()->siteKey).arg(pressedWidget->getChannel(0));
    return text;
}

void OCDisplayFrame::startWidgetDrag(QMouseEvent *)
{
    QWidget *tile = pressedWidget ? asWidget(pressedWidget) : nullptr;
    if (!tile)
        return;
    // Moved to the origin because the picture is rendered in the tile's own coordinates, not the
    // page's.
    const QRect r(QPoint(0, 0), pressedWidget->getTileGeometry().size());
    if (r.isEmpty())
        return;
    auto *data = new QMimeData;
    data->setText(dragText());
    QImage picture(r.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    tile->render(&picture, QPoint(0, 0), QRegion(r), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Making the page the drag's source is what lets dropEvent recognise its own drags. The drag
    // takes ownership of the mime data.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(QPoint(r.width() / 2, r.height() / 2));
    // Runs an event loop until the drag ends, so dropEvent and other page events can happen before
    // this returns.
    drag->exec(Qt::MoveAction);
}

QAbstractAnimation *OCDisplayFrame::dropAnimation() const
{
    return animationGroup;
}

// Qt gives null for a drag that began in another application, so such a drop never equals the page
// and is read as external text.
QObject *OCDisplayFrame::dropSource(const QDropEvent *event) const
{
    return event->source();
}

// Every drag is accepted on entry, whatever it carries; the content is judged only at the drop.
void OCDisplayFrame::dragEnterEvent(QDragEnterEvent *event)
{
    setCursor(Qt::ClosedHandCursor);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    dragActive = true;
    update();
}

void OCDisplayFrame::dragMoveEvent(QDragMoveEvent *event)
{
    setCursor(Qt::ClosedHandCursor);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    dragPos = event->pos();
    update();
}

void OCDisplayFrame::dragLeaveEvent(QDragLeaveEvent *)
{
    // pressedWidget is kept, so a tile dragged out of the page and back in can still be dropped.
    dragActive = false;
    update();
}

void OCDisplayFrame::dropEvent(QDropEvent *event)
{
    // Taken before the member is cleared, which happens for refused drops as well, so no drag
    // leaves a pressed tile behind.
    IDPWidget *dragged = pressedWidget;
    dragActive = false;
    pressedWidget = nullptr;
    setCursor(Qt::ArrowCursor);
    update();
    const QString text = event->mimeData() ? event->mimeData()->text() : QString();
    const bool done = dropSource(event) == this ? dropInternal(text, event->pos(), dragged)
                                                : dropExternal(text, event->pos());
    if (!done)
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    displayLayout->clearDropHighlights();
    QWidget::dropEvent(event);
}

// Every check that can refuse the drop comes before the first change to the grid, so false means
// nothing moved.
bool OCDisplayFrame::dropInternal(const QString &text, QPoint pos, IDPWidget *dragged)
{
    const QStringList parts = splitParts(text, "[:]");
    int srcRow = -1, srcCol = -1;
    if (parts.size() < 4 || parts[0] != QLatin1String("ROW") || parts[2] != QLatin1String("COL")
        || !toNumber(parts[1], srcRow) || !toNumber(parts[3], srcCol))
        return false;
    int row = -1, col = -1, zone = -1;
    IDPWidget *target = nullptr;
    if (!displayLayout->findCellAt(pos, row, col, target, zone))
        return false;
    // The grid may have changed while the drag ran: move only the tile that
    // was dragged, and only from the cell it was dragged from.
    if (!dragged || displayLayout->widgetInCell(srcRow, srcCol) != dragged)
        return false;
    // Slides left from an earlier drop are removed first; otherwise the start below would run them
    // again with the new ones.
    animationGroup->stop();
    animationGroup->clear();
    // Zone 4 swaps the two cells. Zones 0 and 1 open a column before or after the target cell, 2
    // and any other a row before or after it.
    if (zone == 4) {
        // The swap slides both tiles; a second slide of the same tile in the
        // group would stop the first and strand the tile on its old cell.
        if (displayLayout->swapCells(animationGroup, srcRow, srcCol, row, col))
            displayLayout->relayout(nullptr, QEasingCurve::OutCubic);
    } else {
        displayLayout->removeWidget(dragged, nullptr);
        // Asked after the removal, since taking out the last tile can leave no rows or columns to
        // insert beside; one is then added instead.
        const bool empty = displayLayout->getRowCount() == 0 || displayLayout->getColumnCount() == 0;
        switch (zone) {
        case 0:
            if (empty)
                displayLayout->addColumns(1);
            else
                displayLayout->insertColumn(col, false);
            break;
        case 1:
            if (empty) {
                displayLayout->addColumns(1);
            } else {
                displayLayout->insertColumn(col + 1, false);
                // The tile belongs in the new column: a drop after column 2 inserts column 3 and
                // places the tile there. The last case does the same with rows.
                ++col;
            }
            break;
        case 2:
            if (empty)
                displayLayout->addRows(1);
            else
                displayLayout->insertRow(row, false);
            break;
        default:
            if (empty) {
                displayLayout->addRows(1);
            } else {
                displayLayout->insertRow(row + 1, false);
                ++row;
            }
            break;
        }
        displayLayout->relayout(nullptr, QEasingCurve::OutCubic);
        // A tile the grid refuses goes to a free cell rather than out of it.
        if (!displayLayout->putWidget(dragged, row, col, animationGroup)) {
            int freeRow = 0, freeCol = 0;
            if (displayLayout->findFreeCell(freeRow, freeCol))
                displayLayout->putWidget(dragged, freeRow, freeCol, animationGroup);
        }
    }
    animationGroup->start();
    emit signalCheckCleanGrid();
    return true;
}

bool OCDisplayFrame::dropExternal(const QString &text, QPoint pos)
{
    if (text.isEmpty())
        return false;
    int recognised = 0;
    for (const QString &item : splitParts(text, "[;]")) {
        const QStringList parts = splitParts(item, "[:]");
        if (parts.isEmpty())
            continue;
        // Only the first accepted item lands at the drop point; later ones get (-1, -1). Skipped
        // items before it do not use the point up.
        const QPoint point = recognised == 0 ? pos : QPoint(-1, -1);
        const QString &word = parts[0];
        if (word == QLatin1String("SITE")) {
            qulonglong id = 0;
            int channel = 0, date = 0, time = 0;
            if (parts.size() < 4 || !toKey(parts[1], id) || !toNumber(parts[3], channel))
                continue;
            // Four parts name a site and channel; a date needs all eight. An item with five to
            // seven parts is skipped, not taken as undated.
            const bool withDate = parts.size() > 4;
            if (withDate
                && (parts.size() < 8 || parts[4] != QLatin1String("DATE") || !toNumber(parts[5], date)
                    || !toNumber(parts[7], time)))
                continue;
            // Asked only once an item has parsed. A refusal ends the whole drop, so several items
            // do not bring up several messages, but signals already sent for earlier items stand.
            if (!g_configuration.hasPermission(kPermissionSite)) {
                ask(g_productName, tr("Access is denied. You do not have permission."), MessageBoxInformation);
                return true;
            }
            // Channel -1 asks for the whole site, any other for that channel; a date selects the
            // playback form of either signal.
            if (channel == -1 && !withDate)
                emit signalCreateSiteItem(id, point);
            else if (channel == -1)
                emit signalCreateSiteItemPB(id, point, date, time);
            else if (!withDate)
                emit signalCreateChannelItem(id, channel, point);
            else
                emit signalCreateChannelItemPB(id, channel, point, date, time);
        } else if (word == QLatin1String("FAVORITE") || word == QLatin1String("FAVORITE_SITE")) {
            qulonglong id = 0;
            int channelId = 0;
            if (parts.size() < 4 || !toKey(parts[1], id) || !toNumber(parts[3], channelId))
                continue;
            if (!g_configuration.hasPermission(kPermissionFavorite)) {
                ask(g_productName, tr("Access is denied. You do not have permission."), MessageBoxInformation);
                return true;
            }
            emit signalCreateFavoriteChannelItem(id, channelId, point);
        } else if (word == QLatin1String("file")) {
            const QUrl url(item.trimmed());
            bool isFile = false;
            const QString path = url.isLocalFile() ? droppedRecording(url.toLocalFile(), isFile) : QString();
            if (path.isEmpty())
                continue;
            // The last argument is the camera limit: 1 sends a single file to openFileChannel, 16
            // sends a folder to openFileCameras.
            emit signalCreateFileItem(0, point, path, recordedTime(QDate(2010, 1, 1), QTime(0, 0, 0)),
                                      isFile ? 1 : 16);
        } else {
            continue;
        }
        ++recognised;
    }
    if (recognised > 0)
        emit signalLoadingDialogOpen();
    // Any non-empty text counts as handled, even when no item in it was recognised.
    return true;
}

// ---- Create slots ----

void OCDisplayFrame::slotCreateFileItem(qulonglong id, QPoint pt, QString path, QDateTime gotoTime, int maxCam)
{
    bool isFile = false;
    // Resolved again because the path may have changed since the signal was sent, and the shorter
    // overloads also arrive here with a path of their own.
    const QString recording = droppedRecording(path, isFile);
    if (recording.isEmpty()) {
        emit signalLoadingDialogClose();
        return;
    }
    if (maxCam < 2) {
        // A recording holds one channel: the one its time table names,
        // when the table is the recording's own.
        VORNE_STRUCTURE::ORVA_TTXFILE table;
        // A folder, or a file whose table does not load, falls back to channel 0.
        const int channel = isFile && recformat::loadCheckedTimeTable(recording, table) ? table.channel : 0;
        openFileChannel(id, pt, recording, gotoTime, channel, QString(), QStringLiteral("ssf"));
    } else {
        openFileCameras(id, pt, recording, gotoTime, maxCam, QString(), QStringLiteral("ssf"));
    }
    emit signalDisplayFrameToMain(this, 1, id);
}

void OCDisplayFrame::slotCreateFileItem(qulonglong id, QPoint pt, QString path, QDateTime gotoTime)
{
    slotCreateFileItem(id, pt, path, gotoTime, 16);
}

void OCDisplayFrame::slotCreateFileItem(qulonglong id, QPoint pt, QString path)
{
    // Without a time given, the present moment is the place to go to, with the folder limit of 16
    // cameras.
    slotCreateFileItem(id, pt, path, wallClockAsRecorded(), 16);
}

// The message and the closing of the dialog are done here, so a caller only has to stop on false.
bool OCDisplayFrame::deviceItemAllowed(bool favorite)
{
    if (g_configuration.hasPermission(favorite ? kPermissionFavorite : kPermissionSite))
        return true;
    ask(g_productName, tr("Access is denied. You do not have permission."), MessageBoxInformation);
    // The wait dialog the drop opened must not stay.
    emit signalLoadingDialogClose();
    return false;
}

// ---- Painting ----

void OCDisplayFrame::paintEvent(QPaintEvent *)
{
    if (dragActive) {
        QPainter painter(this);
        displayLayout->paintGrid(&painter);
        displayLayout->paintDropTarget(&painter, dragPos, pressedWidget);
    }
    if (longPressWidget) {
        QPainter painter(this);
        displayLayout->paintSameSiteCells(&painter, longPressWidget);
    }
    if (rubberBandActive) {
        // The band is kept in screen coordinates and may be drawn in any direction. A start at
        // (300, 200) and an end at (100, 250), once mapped, give corners (100, 200) and (300,
        // 250). The overlay widget is moved there; nothing is painted for it here.
        const QPoint a = mapFromGlobal(rubberBandStart);
        const QPoint b = mapFromGlobal(rubberBandEnd);
        selectionOverlay->setGeometry(QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())),
                                            QPoint(qMax(a.x(), b.x()), qMax(a.y(), b.y()))));
    }
}

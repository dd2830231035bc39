#include "OCDlgAviConvertor.h"

#include <QStyleOptionViewItem>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTextLayout>

#include <algorithm>

#include "BackupFileStatus_Vorne.h"
#include "Configuration.h"
#include "ConversionSource.h"
#include "Editions.h"
#include "ExportReasons.h"
#include "IExport.h"
#include "ISite.h"
#include "MediaSourceCodes.h"
#include "SideFiles.h"
#include "SiteRecords.h"
#include "TimeTable.h"
#include "TitleAreaDrag.h"
#include "UiHelpers.h"
#include "DialogKeys.h"

namespace {

// How often a conversion whose end was reported is asked whether it is done.
constexpr int kDrainPollMs = 20;
constexpr int kActivityMax = 100;

// Room the list keeps beside a cell's text.
constexpr int kRowTextMargin = 16;
// Least width of the status column beside the names.
constexpr int kStatusLeast = 64;

// text broken at word boundaries into lines no wider than width.
QString wrappedText(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(40, width));
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines.join(QLatin1Char('\n'));
}

bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString statusText(ConversionSource::Status status)
{
    switch (status) {
    case ConversionSource::Status::CannotOpen:
        return OCDlgAviConvertor::tr("Cannot open file");
    case ConversionSource::Status::InvalidFile:
        return OCDlgAviConvertor::tr("Invalid file");
    case ConversionSource::Status::Encrypted:
        return OCDlgAviConvertor::tr("Encrypted");
    case ConversionSource::Status::InvalidTable:
        return OCDlgAviConvertor::tr("Invalid or missing ttx file");
    case ConversionSource::Status::SameAsInput:
        return OCDlgAviConvertor::tr("Export failed");
    case ConversionSource::Status::Ready:
        break;
    }
    return QString();
}

} // namespace

OCDlgAviConvertor::OCDlgAviConvertor(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    ui.setupUi(this);
    setConfirmButton(this, ui.pbAviConvert);
    ui.wgMoveArea->installEventFilter(this);
    dragging = false;

    ui.trDriveList->sortByColumn(0, Qt::AscendingOrder);
    ui.trFileList->sortByColumn(0, Qt::AscendingOrder);
    ui.twSelectedList->setTextElideMode(Qt::ElideMiddle);
    connect(ui.trDriveList, &QTreeView::doubleClicked, this, &OCDlgAviConvertor::slotFolderListClicked);
    connect(this, &OCDlgAviConvertor::signalFillFileList, this, &OCDlgAviConvertor::slotFillFileList);
    connect(this, &OCDlgAviConvertor::signalItemStatusChange, this, &OCDlgAviConvertor::slotItemStatusChange);
    connect(this, &OCDlgAviConvertor::signalAviConvertProgressBar, this,
            &OCDlgAviConvertor::slotAviConvertProgressBar);
    connect(this, &OCDlgAviConvertor::signalAviConvertProgressBar2, this,
            &OCDlgAviConvertor::slotAviConvertProgressBar2);
    connect(ui.trFileList, &QTreeView::doubleClicked, this, &OCDlgAviConvertor::slotFileListClicked);
    connect(ui.pbFileListSelect, &QPushButton::clicked, this, &OCDlgAviConvertor::slotSelectAllClicked);
    connect(ui.pbDelete, &QPushButton::clicked, this, &OCDlgAviConvertor::slotSelectedDelete);
    connect(ui.pbDeleteAll, &QPushButton::clicked, ui.twSelectedList, &QTreeWidget::clear);
    connect(ui.pbAviConvert, &QPushButton::clicked, this, &OCDlgAviConvertor::slotAviConvertClicked);
    connect(ui.pbCreateConvertFile, &QPushButton::clicked, this, &OCDlgAviConvertor::slotCreateConvertFile);
    connect(this, &OCDlgAviConvertor::signalConvertingComplite, this,
            &OCDlgAviConvertor::slotConvertingComplite);
    // completeTimer is restarted by slotStartComplitedTimer only and leads
    // nowhere: completion is driven by the end reports and the drain check.
    m_drainTimer.setInterval(kDrainPollMs);
    connect(&m_drainTimer, &QTimer::timeout, this, &OCDlgAviConvertor::completeDrained);

    makeFileSite = [](ISite **out) { return createSite(out, SITE_TYPE_FILE, 0, 0); };
    listFolder = currentFolder = g_configuration.fastpath;
    initDriveTree();
}

OCDlgAviConvertor::~OCDlgAviConvertor()
{
    // A conversion still open is stopped: its unfinished AVI goes.
    stopAll();
    delete driveModel;
}

void OCDlgAviConvertor::initDriveTree()
{
    driveModel = new QFileSystemModel();
    driveModel->setRootPath(QString());
    driveModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    ui.trDriveList->setModel(driveModel);
    for (int column = 1; column < driveModel->columnCount(); ++column)
        ui.trDriveList->hideColumn(column);
    emit signalFillFileList(listFolder, QStringList{QStringLiteral("*.ssf")});
    const QModelIndex root = driveModel->index(QDir::cleanPath(QString()));
    if (root.isValid())
        ui.trDriveList->setRootIndex(root);
    ui.trDriveList->setAnimated(false);
    ui.trDriveList->setIndentation(20);
    ui.trDriveList->setSortingEnabled(true);
}

// ---------------------------------------------------------------- listing

void OCDlgAviConvertor::slotFolderListClicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    currentFolder = listFolder = driveModel->fileInfo(index).absoluteFilePath();
    emit signalFillFileList(listFolder, QStringList{QStringLiteral("*.ssf")});
}

void OCDlgAviConvertor::slotFillFileList(QString _path, QStringList)
{
    while (ui.trFileList->topLevelItemCount() > 0)
        delete ui.trFileList->takeTopLevelItem(ui.trFileList->topLevelItemCount() - 1);
    if (_path.isEmpty())
        return;
    const QDir dir(_path);
    const QFileInfoList entries = dir.entryInfoList(QStringList{QStringLiteral("*.ssf")}, QDir::Files,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // Only recordings whose time table exists can be converted; a
        // recorder's recording has its index instead, from which its table
        // is made when it is converted.
        if (!sidefiles::hasExtension(entry.fileName(), QStringLiteral(".ssf"))
            || (sidefiles::findSideFile(entry.filePath(), QStringLiteral(".ttx")).isEmpty()
                && sidefiles::findSideFile(entry.filePath(), QStringLiteral(".idx")).isEmpty()))
            continue;
        slotAddFileItem(entry.filePath(), entry.fileName());
    }
}

void OCDlgAviConvertor::slotAddFileItem(QString _fullPath, QString _itemName)
{
    // Keyed by path: recorders name files alike in every folder.
    for (int i = 0; i < ui.trFileList->topLevelItemCount(); ++i)
        if (sameFile(ui.trFileList->topLevelItem(i)->data(0, Qt::UserRole).toString(), _fullPath))
            return;
    auto *item = new QTreeWidgetItem(ui.trFileList);
    item->setText(0, _itemName);
    item->setData(0, Qt::UserRole, _fullPath);
    item->setToolTip(0, QDir::toNativeSeparators(_fullPath));
}

void OCDlgAviConvertor::slotCreateConvertFile()
{
    emit signalConvertTTXFile(currentFolder);
}

void OCDlgAviConvertor::slotConvertTTXFileFinished()
{
    const QModelIndex index = ui.trDriveList->currentIndex();
    if (index.isValid())
        slotFolderListClicked(index);
    else
        emit signalFillFileList(listFolder, QStringList{QStringLiteral("*.ssf")});
}

// ---------------------------------------------------------------- selection

void OCDlgAviConvertor::slotFileListClicked(QModelIndex)
{
    const QList<QTreeWidgetItem *> rows = ui.trFileList->selectedItems();
    if (rows.isEmpty())
        return;
    addSelectedFile(rows.first()->text(0), rows.first()->data(0, Qt::UserRole).toString());
}

void OCDlgAviConvertor::slotSelectAllClicked()
{
    for (int i = 0; i < ui.trFileList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = ui.trFileList->topLevelItem(i);
        addSelectedFile(row->text(0), row->data(0, Qt::UserRole).toString());
    }
}

void OCDlgAviConvertor::addSelectedFile(const QString &name, const QString &path)
{
    // A recording once, however often chosen; one of the same name from
    // another folder is another recording.
    if (selectedRowFor(path))
        return;
    auto *item = new QTreeWidgetItem(ui.twSelectedList);
    item->setText(0, name);
    item->setText(1, QStringLiteral(" - "));
    item->setData(0, Qt::UserRole, path);
    // The name whole, its folder on the row's tip.
    item->setToolTip(0, QDir::toNativeSeparators(path));
    fitNameColumn();
}

void OCDlgAviConvertor::fitNameColumn()
{
    QTreeWidget *list = ui.twSelectedList;
    // As the rows are drawn: the row's indentation, the delegate's margins
    // and the font the style gives the list.
    list->ensurePolished();
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    int widest = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QModelIndex index = list->model()->index(i, 0);
        widest = qMax(widest, list->itemDelegate(index)->sizeHint(option, index).width());
    }
    if (list->rootIsDecorated())
        widest += list->indentation();
    // The status keeps room for a word or two; a name still too long keeps
    // its channel and its time (the list elides in the middle).
    const int most = qMax(list->viewport()->width(), list->minimumWidth()) - kStatusLeast;
    const int wanted = qMin(most, widest);
    if (wanted > list->header()->sectionSize(0))
        list->header()->resizeSection(0, wanted);
}

void OCDlgAviConvertor::slotSelectedDelete()
{
    const QList<QTreeWidgetItem *> rows = ui.twSelectedList->selectedItems();
    if (rows.isEmpty()) {
        showMessageBox(g_productName, tr("Select files to delete"), MessageBoxInformation);
        return;
    }
    qDeleteAll(rows);
}

QTreeWidgetItem *OCDlgAviConvertor::selectedRowFor(const QString &path) const
{
    for (int i = 0; i < ui.twSelectedList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ui.twSelectedList->topLevelItem(i);
        if (sameFile(row->data(0, Qt::UserRole).toString(), path))
            return row;
    }
    return nullptr;
}

void OCDlgAviConvertor::setRowStatus(const QString &path, const QString &text)
{
    if (QTreeWidgetItem *row = selectedRowFor(path))
        row->setText(1, text);
}

// ---------------------------------------------------------------- batch

void OCDlgAviConvertor::slotAviConvertClicked(bool _checked)
{
    if (!_checked) {
        // Released first: their last pictures (the decoders' flush) must not
        // move the bars after they went back to 0.
        stopAll();
        setIdle();
        return;
    }
    if (ui.twSelectedList->topLevelItemCount() == 0) {
        showMessageBox(g_productName, tr("Select the file you want to convert"), MessageBoxInformation);
        ui.pbAviConvert->setChecked(false);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        finishedFiles.clear();
    }
    ui.pbDelete->setEnabled(false);
    ui.pbDeleteAll->setEnabled(false);
    ui.pbFileListSelect->setEnabled(false);
    ui.pbAviConvert->setText(tr("Convert Stop"));
    stopAll();

    ui.prograssAviConvert->setValue(0);
    int started = 0;
    for (int i = 0; i < ui.twSelectedList->topLevelItemCount(); ++i) {
        if (startConversion(ui.twSelectedList->topLevelItem(i))) {
            ++started;
            ui.prograssAviConvert->setMaximum(started);
        }
    }
    if (started == 0) {
        setIdle();
        ui.pbAviConvert->setChecked(false);
        ui.prograssAviConvert2->setValue(0);
        ui.prograssAviConvert->setValue(0);
    }
}

bool OCDlgAviConvertor::startConversion(QTreeWidgetItem *row)
{
    const QString path = row->data(0, Qt::UserRole).toString();
    row->setText(1, tr("Converting..."));
    row->setToolTip(1, QString());
    const ConversionSource source = readConversionSource(path);
    // A table that reads but does not hold against its recording (another
    // recording's, or pointing where it has no key frame) is made again
    // first too, so that the row can name it.
    if (source.status == ConversionSource::Status::InvalidTable
        || (source.status == ConversionSource::Status::Ready
            && !recformat::timeTableProblem(source.timeTablePath).isEmpty())) {
        rebuildTable(path);
        return true;
    }
    if (source.status != ConversionSource::Status::Ready) {
        row->setText(1, statusText(source.status));
        return false;
    }
    return openConversion(row, source, QString());
}

void OCDlgAviConvertor::rebuildTable(const QString &path)
{
    auto rebuild = std::make_unique<Rebuild>();
    rebuild->id = m_nextRebuild++;
    rebuild->path = path;
    rebuild->builder = std::make_unique<BackupFileStatus_Vorne>();
    Rebuild *at = rebuild.get();
    const quint64 id = rebuild->id;
    // The queued call dies with the dialog, whose end joins the worker.
    rebuild->worker = std::thread([this, at, id] {
        const bool made = at->builder->buildTimeTable(at->path);
        QMetaObject::invokeMethod(this, [this, id, made] { tableRebuilt(id, made); }, Qt::QueuedConnection);
    });
    m_rebuilds.push_back(std::move(rebuild));
}

void OCDlgAviConvertor::tableRebuilt(quint64 id, bool made)
{
    const auto it = std::find_if(m_rebuilds.begin(), m_rebuilds.end(),
                                 [id](const std::unique_ptr<Rebuild> &r) { return r->id == id; });
    // Stopped meanwhile: its row says so already.
    if (it == m_rebuilds.end())
        return;
    std::unique_ptr<Rebuild> done = std::move(*it);
    m_rebuilds.erase(it);
    done->worker.join();
    QTreeWidgetItem *row = selectedRowFor(done->path);
    // One that could not be made (a folder that cannot be written, no key
    // frame to place one) but reads: the site holds it against the
    // recording, corrects it in memory, or tells why nothing can be placed.
    const ConversionSource source = readConversionSource(done->path);
    bool started = false;
    if (row && source.status == ConversionSource::Status::Ready)
        started = openConversion(row, source, made ? done->builder->keptAs() : QString());
    else if (row)
        row->setText(1, statusText(source.status));
    // One of the batch ended here.
    if (!started)
        emit signalAviConvertProgressBar();
}

void OCDlgAviConvertor::stopRebuilds()
{
    std::vector<std::unique_ptr<Rebuild>> taken;
    taken.swap(m_rebuilds);
    for (const std::unique_ptr<Rebuild> &rebuild : taken)
        rebuild->builder->cancel();
    for (const std::unique_ptr<Rebuild> &rebuild : taken)
        rebuild->worker.join();
}

bool OCDlgAviConvertor::openConversion(QTreeWidgetItem *row, const ConversionSource &source,
                                       const QString &tableKeptAs)
{
    const QString path = source.recordingPath;

    ISite *site = nullptr;
    if (!makeFileSite || !makeFileSite(&site) || site == nullptr) {
        row->setText(1, tr("Export failed"));
        return false;
    }
    auto conversion = std::make_shared<Conversion>();
    conversion->site = site;
    conversion->path = path;
    conversion->channel = source.channel;
    conversion->channelMask = quint64(1) << (source.channel % 64);
    conversion->tableKeptAs = tableKeptAs;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        conversion->key = m_nextKey++;
        // Listed before open: the callbacks start as soon as the site opens.
        siteList.push_back(conversion);
    }

    SITEINFO info;
    info.owner = this;
    // Each conversion's own key tells its end report from the others'.
    info.siteKey = conversion->key;
    info.siteName = source.cameraName;
    info.siteAddress = path;
    info.port = 0;
    info.siteKind = SITE_KIND_FILE;
    info.channelIndex = quint64(source.channel);
    info.channelMask = conversion->channelMask;
    info.cameraCount = 1;
    info.convertMode = 1;
    info.startDate = source.date;
    info.startTime = source.firstTime;
    info.streamType.fill(quint8(g_configuration.streamType & 0xFF));
    info.deviceFlag = 0;
    info.statusCallback = [this](quint64 key, quint64 mask, int code, const char *text, int kind, quint64 owner) {
        onSiteStatus(key, mask, code, text, kind, owner);
    };
    info.videoCallback = [this](PUSHVIDEO *picture, bool) { onSiteVideo(picture); };
    site->reset(0);
    site->open(&info);
    // Rate 0: the rate of the recording's first second, which its first
    // pictures carry. The table's average runs low on short recordings.
    site->startExport(source.aviPath, source.channel, 1, 1, 0);
    if (!site->isExporting(source.channel)) {
        // The output cannot be written: no conversion to wait for, and the
        // row says why and which file, as for a write that fails later.
        QString failedPath;
        const int failure = site->takeExportFailure(source.channel, nullptr, &failedPath);
        {
            std::lock_guard<std::mutex> lock(m_listLock);
            siteList.erase(std::remove(siteList.begin(), siteList.end(), conversion), siteList.end());
        }
        releaseConversion(*conversion, false);
        if (failure == EXPORT_FAILURE_NONE)
            row->setText(1, tr("Export failed"));
        else
            setRowText(row, failureText(failure, failedPath.isEmpty() ? source.aviPath : failedPath));
        return false;
    }
    return true;
}

bool OCDlgAviConvertor::releaseConversion(const Conversion &conversion, bool keep, int *failure,
                                          QString *failedPath)
{
    ISite *site = conversion.site;
    bool kept = false;
    if (!keep) {
        site->discardExport(conversion.channel);
        site->flushDecoders();
    } else if (site->isExporting(conversion.channel)) {
        kept = site->stopExport(conversion.channel);
        site->flushDecoders();
    }
    // Also an export that ended on its own before (a failed write).
    if (keep && !kept && failure)
        *failure = site->takeExportFailure(conversion.channel, nullptr, failedPath);
    site->closeChannels(conversion.channelMask);
    site->stop();
    site->close();
    destroySite(&site);
    return kept;
}

void OCDlgAviConvertor::stopAll()
{
    m_drainTimer.stop();
    const bool rebuilding = !m_rebuilds.empty();
    stopRebuilds();
    std::vector<ConversionPtr> taken;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        taken.swap(siteList);
        finishedFiles.clear();
    }
    if (!taken.empty() || rebuilding) {
        // Rows that failed keep their reason.
        for (int i = 0; i < ui.twSelectedList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = ui.twSelectedList->topLevelItem(i);
            const QString text = row->text(1);
            if (text == tr("Converting...") || text == QLatin1String(" - "))
                row->setText(1, tr("Stopped"));
        }
        // Also a row that told its recording's stand.
        for (const ConversionPtr &conversion : taken) {
            if (QTreeWidgetItem *row = selectedRowFor(conversion->path)) {
                row->setText(1, tr("Stopped"));
                row->setToolTip(1, QString());
            }
        }
    }
    for (const ConversionPtr &conversion : taken)
        releaseConversion(*conversion, false);
}

void OCDlgAviConvertor::setIdle()
{
    ui.pbDelete->setEnabled(true);
    ui.pbDeleteAll->setEnabled(true);
    ui.pbFileListSelect->setEnabled(true);
    ui.pbAviConvert->setText(tr("AVI Convert"));
    ui.prograssAviConvert2->setValue(0);
    ui.prograssAviConvert->setValue(0);
}

// ---------------------------------------------------------------- callbacks

void OCDlgAviConvertor::onSiteStatus(quint64 siteKey, quint64, int code, const char *text, int sourceKind,
                                     quint64)
{
    if (sourceKind == SOURCE_KIND_FILE && code == SOURCE_STATUS_DATA_SKIPPED) {
        SkippedData stretch;
        if (!SkippedData::parse(text, &stretch))
            return;
        std::lock_guard<std::mutex> lock(m_listLock);
        for (const ConversionPtr &conversion : siteList) {
            // Only the stretches of its own file, as the AVI has them. A
            // stretch at the start is told when its first picture is
            // written, which may come after the reader left the file.
            if (conversion->key != siteKey || !sameFile(conversion->path, stretch.path))
                continue;
            // Damage the reader skipped and the pictures the decoder then
            // could not decode whole are told apart, and a start the reader
            // could not read again by the export's lead: stretches that
            // share time are one.
            auto held = std::find_if(conversion->skipped.begin(), conversion->skipped.end(),
                                     [&](const SkippedData &s) { return s.overlaps(stretch); });
            if (held == conversion->skipped.end()) {
                conversion->skipped.push_back(stretch);
                continue;
            }
            held->merge(stretch);
        }
        return;
    }
    if (sourceKind == SOURCE_KIND_FILE
        && (code == SOURCE_STATUS_FILE_CUT_SHORT || code == SOURCE_STATUS_FILE_REMOVED
            || code == SOURCE_STATUS_FILE_CHANGED || code == SOURCE_STATUS_FILE_UNREADABLE
            || code == SOURCE_STATUS_FILE_READABLE)) {
        noteSourceTrouble(siteKey, code, text);
        return;
    }
    // A recording whose table and data place no picture (a header alone) is
    // never opened: nothing will come, so its conversion ends here.
    if (sourceKind == SOURCE_KIND_FILE && code == SOURCE_STATUS_NO_TIMETABLE) {
        QStringList ended;
        {
            std::lock_guard<std::mutex> lock(m_listLock);
            for (const ConversionPtr &conversion : siteList) {
                if (conversion->key == siteKey && !conversion->fileEnded) {
                    conversion->fileEnded = true;
                    finishedFiles.append(conversion->path);
                    ended << conversion->path;
                }
            }
        }
        for (const QString &path : ended)
            emit signalConvertingComplite(path);
        return;
    }
    if (sourceKind != SOURCE_KIND_FILE || code != SOURCE_STATUS_FILE_FINISHED || text == nullptr)
        return;
    const QString path = QString::fromUtf8(text);
    bool own = false;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        for (const ConversionPtr &conversion : siteList) {
            if (conversion->key == siteKey && sameFile(conversion->path, path) && !conversion->fileEnded) {
                conversion->fileEnded = true;
                finishedFiles.append(conversion->path);
                own = true;
            }
        }
    }
    // Other files of the folder that the source passes are not ours.
    if (own)
        emit signalConvertingComplite(path);
}

void OCDlgAviConvertor::noteSourceTrouble(quint64 siteKey, int code, const char *text)
{
    if (text == nullptr)
        return;
    const QString path = QString::fromUtf8(text);
    bool own = false;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        for (const ConversionPtr &conversion : siteList) {
            // Only its own file: a conversion reads no other.
            if (conversion->key != siteKey || !sameFile(conversion->path, path))
                continue;
            own = true;
            switch (code) {
            case SOURCE_STATUS_FILE_CUT_SHORT:
                conversion->endedBy = EXPORT_FAILURE_SOURCE_CUT_SHORT;
                break;
            case SOURCE_STATUS_FILE_REMOVED:
                conversion->endedBy = EXPORT_FAILURE_SOURCE_REMOVED;
                conversion->unreadable = false;
                break;
            case SOURCE_STATUS_FILE_CHANGED:
                conversion->endedBy = EXPORT_FAILURE_SOURCE_CHANGED;
                break;
            case SOURCE_STATUS_FILE_UNREADABLE:
                conversion->unreadable = true;
                break;
            case SOURCE_STATUS_FILE_READABLE:
                conversion->unreadable = false;
                break;
            default:
                break;
            }
        }
    }
    if (!own)
        return;
    // A stand is told on the row while it lasts, in the tile's words; the
    // rest is told when the conversion ends.
    QString shown;
    const QString name = QFileInfo(path).fileName();
    if (code == SOURCE_STATUS_FILE_UNREADABLE)
        shown = tr("%1 cannot be read: trying again").arg(name);
    else if (code == SOURCE_STATUS_FILE_REMOVED)
        shown = tr("%1 was removed").arg(name);
    else if (code == SOURCE_STATUS_FILE_READABLE)
        shown = tr("Converting...");
    if (shown.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, siteKey, path, shown, code] {
            ISite *site = nullptr;
            {
                // Ended meanwhile (a recording that cannot be opened ends its
                // conversion at once): its row tells the end.
                std::lock_guard<std::mutex> lock(m_listLock);
                const auto open = std::find_if(siteList.begin(), siteList.end(), [siteKey](const ConversionPtr &c) {
                    return c->key == siteKey && !c->fileEnded;
                });
                if (open == siteList.end())
                    return;
                site = (*open)->site;
            }
            // A file that did not open is told, and its end follows at once:
            // the reader is no longer at it, so nothing is tried again. Asked
            // outside the list's lock, which the site's callbacks take.
            if (code != SOURCE_STATUS_FILE_READABLE && site->allChannelsFinished())
                return;
            if (QTreeWidgetItem *row = selectedRowFor(path))
                setRowText(row, shown);
        },
        Qt::QueuedConnection);
}

void OCDlgAviConvertor::setRowText(QTreeWidgetItem *row, const QString &text)
{
    // The part of the column in view: the names may push it past the list's edge.
    QTreeWidget *list = ui.twSelectedList;
    const int inView = list->viewport()->width() - list->header()->sectionViewportPosition(1);
    const int width = qMin(list->header()->sectionSize(1), inView) - kRowTextMargin;
    row->setText(1, wrappedText(text, list->font(), width));
    row->setToolTip(1, text);
    ui.twSelectedList->doItemsLayout();
}

void OCDlgAviConvertor::onSiteVideo(PUSHVIDEO *)
{
    emit signalAviConvertProgressBar2();
}

void OCDlgAviConvertor::slotConvertingComplite(QString)
{
    completeTimer.stop();
    completeDrained();
}

void OCDlgAviConvertor::completeDrained()
{
    std::vector<ConversionPtr> ended;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        for (const ConversionPtr &conversion : siteList)
            if (conversion->fileEnded)
                ended.push_back(conversion);
    }
    bool waiting = false;
    for (const ConversionPtr &conversion : ended) {
        if (conversion->site->isConversionDone(conversion->channel))
            finishConversion(conversion);
        else
            waiting = true;
    }
    if (waiting && !m_drainTimer.isActive())
        m_drainTimer.start();
    else if (!waiting)
        m_drainTimer.stop();
}

void OCDlgAviConvertor::finishConversion(const ConversionPtr &conversion)
{
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        siteList.erase(std::remove(siteList.begin(), siteList.end(), conversion), siteList.end());
        finishedFiles.removeAll(conversion->path);
    }
    int failure = EXPORT_FAILURE_NONE;
    QString failedPath;
    const bool kept = releaseConversion(*conversion, true, &failure, &failedPath);
    std::vector<SkippedData> skipped;
    int endedBy = 0;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        skipped = conversion->skipped;
        endedBy = conversion->endedBy;
        // Its end came while its reads failed: the rest could not be read.
        if (endedBy == 0 && conversion->unreadable)
            endedBy = EXPORT_FAILURE_SOURCE_UNREADABLE;
    }
    // A recording cut inside a unit reads as damage to its end: the cut
    // tells that end.
    if (endedBy == EXPORT_FAILURE_SOURCE_CUT_SHORT)
        skipped.erase(std::remove_if(skipped.begin(), skipped.end(),
                                     [](const SkippedData &s) { return !s.to.isValid(); }),
                      skipped.end());
    if (QTreeWidgetItem *row = selectedRowFor(conversion->path)) {
        if (kept && (!skipped.empty() || !conversion->tableKeptAs.isEmpty() || endedBy != 0)) {
            // The stretches are read in the row itself, broken into lines
            // that fit the column: the row grows to hold them.
            setRowText(row, successText(skipped, conversion->tableKeptAs, endedBy));
        } else if (kept) {
            emit signalItemStatusChange(row);
        } else if (endedBy != 0 && (failure == EXPORT_FAILURE_NONE || failure == EXPORT_FAILURE_NO_PICTURE)) {
            // The recording ended under it before a picture was written.
            setRowText(row, failureText(endedBy, conversion->path));
        } else {
            // Nothing was written (no picture) or the file could not be finished.
            const QString file = failedPath.isEmpty() ? conversionOutputPath(conversion->path) : failedPath;
            setRowText(row, failureText(failure != EXPORT_FAILURE_NONE ? failure : EXPORT_FAILURE_NO_PICTURE, file));
        }
    }
    emit signalAviConvertProgressBar();
    ui.prograssAviConvert2->setValue(ui.prograssAviConvert2->maximum());
}

QString OCDlgAviConvertor::reasonText(int reason)
{
    return exportReasonText(reason);
}

QString OCDlgAviConvertor::failureText(int reason, const QString &file)
{
    return QStringList{tr("Convert Failed"), reasonText(reason), QDir::toNativeSeparators(file)}.join(
        QLatin1Char('\n'));
}

QString OCDlgAviConvertor::successText(const std::vector<SkippedData> &skipped, const QString &tableKeptAs,
                                       int endedBy)
{
    // A file that holds less than the recording says so first, and why.
    QStringList parts = endedBy != 0 ? QStringList{tr("Convert ended early"), reasonText(endedBy)}
                                     : QStringList{tr("Convert Success")};
    if (!tableKeptAs.isEmpty())
        parts << tr("time table rebuilt, the damaged one kept as %1").arg(QFileInfo(tableKeptAs).fileName());
    for (const SkippedData &stretch : skipped)
        parts << exportStretchText(stretch);
    return parts.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- progress

void OCDlgAviConvertor::slotItemStatusChange(QTreeWidgetItem *_item)
{
    if (_item != nullptr) {
        _item->setText(1, tr("Convert Success"));
        // No longer what a stand told.
        _item->setToolTip(1, QString());
    }
}

void OCDlgAviConvertor::slotAviConvertProgressBar()
{
    ui.prograssAviConvert->setValue(ui.prograssAviConvert->value() + 1);
    if (ui.prograssAviConvert->value() >= ui.prograssAviConvert->maximum()) {
        ui.pbAviConvert->setText(tr("AVI Convert"));
        ui.pbAviConvert->setChecked(false);
        ui.pbDelete->setEnabled(true);
        ui.pbDeleteAll->setEnabled(true);
        ui.pbFileListSelect->setEnabled(true);
    }
}

void OCDlgAviConvertor::slotAviConvertProgressBar2()
{
    // Pictures reported by sites already released arrive late: without a
    // conversion open the bar stays where the stop or the end left it.
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        if (siteList.empty())
            return;
    }
    const int next = ui.prograssAviConvert2->value() + 1;
    ui.prograssAviConvert2->setValue(next >= kActivityMax ? 0 : next);
}

void OCDlgAviConvertor::slotStartComplitedTimer()
{
    completeTimer.start(1000);
}

// ---------------------------------------------------------------- moving

bool OCDlgAviConvertor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.wgMoveArea && handleTitleAreaDrag(this, ui.wgMoveArea, event, dragOffset, dragging))
        return true;
    return QDialog::eventFilter(watched, event);
}

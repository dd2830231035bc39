#include "TimelineLoader.h"

#include "DateHelpers.h"
#include "Editions.h"
#include "PathSources.h"
#include "RecordingRuns.h"
#include "SideFiles.h"
#include "TableCheck.h"
#include "TableMender.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>

using namespace timeline;

namespace {

// Index files dated before this hold no usable start time.
constexpr int EARLIEST_INDEX_DATE = 20100101;

} // namespace

QString TimelineLoader::defaultCacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QLatin1Char('/') + g_productFolder
           + QStringLiteral("/cache");
}

void TimelineLoader::resetSource()
{
    m_recordPath.clear();
    m_channel = -1;
    m_siteId = NO_SITE;
}

bool TimelineLoader::takePathSource(const QString &path, int channel)
{
    m_siteId = PATH_MODE;
    if (path == m_recordPath && channel == m_channel)
        return false;
    clearList(false);
    m_siteId = PATH_MODE;
    m_recordPath = path;
    m_channel = channel;
    return true;
}

void TimelineLoader::clearList(bool overview)
{
    m_view->clearRecords(overview);
    resetSource();
}

void TimelineLoader::resetView()
{
    m_view->resetView();
    resetSource();
}

void TimelineLoader::addRuns(const QVector<TIMETABLE_RECORD> &runs, bool overview)
{
    for (const TIMETABLE_RECORD &run : runs)
        m_view->addRecord(run, overview);
}

void TimelineLoader::addFileRuns(const QString &sideFile, const QVector<TIMETABLE_RECORD> &runs)
{
    const auto changed = m_changedEnds.constFind(QFileInfo(sideFile).absoluteFilePath());
    addRuns(changed == m_changedEnds.cend() ? runs : runsUntil(runs, changed->end), false);
}

bool TimelineLoader::refreshChangedEnds()
{
    bool moved = false;
    for (auto it = m_changedEnds.begin(); it != m_changedEnds.end(); ++it) {
        QDateTime end;
        if (readRecordingEnd(it->recording, end) != SourceStatus::Ok)
            end = QDateTime();
        if (end != it->end) {
            it->end = end;
            moved = true;
        }
    }
    return moved;
}

void TimelineLoader::recordingChanged(const QString &recordingPath, int channel, bool removed)
{
    QDateTime end;
    if (!removed && readRecordingEnd(recordingPath, end) != SourceStatus::Ok)
        end = QDateTime();
    bool known = false;
    for (const QString &ext : {QStringLiteral(".ttx"), QStringLiteral(".idx")}) {
        const QString side = sidefiles::findSideFile(recordingPath, ext);
        if (side.isEmpty())
            continue;
        m_changedEnds.insert(QFileInfo(side).absoluteFilePath(), ChangedEnd{recordingPath, end});
        known = true;
    }
    // Removed with every side file: nothing is left to remember its end
    // by, but the runs shown were drawn from them and must go.
    if ((!known && !removed) || !m_view || m_siteId != PATH_MODE || m_channel != channel || m_recordPath.isEmpty())
        return;
    // Loaded again from the side files with the change applied. The same
    // range shown again draws the runs anew and keeps the user's zoom.
    QDateTime shownStart, shownEnd;
    m_view->range(shownStart, shownEnd);
    const QString path = m_recordPath;
    clearList(false);
    m_keepRange = true;
    loadRecordPath(path, channel);
    m_keepRange = false;
    m_view->showRange(shownStart, shownEnd, false);
}

void TimelineLoader::showDayRange(qulonglong siteId, int channel, const QDateTime &start, const QDateTime &end)
{
    Q_UNUSED(channel)
    // Before any day was loaded there is no stored day to show.
    if (m_view && !m_keepRange && siteId == m_siteId && start.isValid() && end.isValid())
        m_view->showRange(start, end, true);
}

void TimelineLoader::showStoredDay()
{
    if (!m_keepRange && m_dayStart.isValid() && m_dayEnd.isValid())
        m_view->showRange(m_dayStart, m_dayEnd, true);
}

void TimelineLoader::loadRecordPath(const QString &path, int channel)
{
    if (!m_view)
        return;
    // A recording that changed under its reader may have changed again
    // since (cut, then put back whole): the source shown is loaded anew.
    if (refreshChangedEnds() && path == m_recordPath && channel == m_channel)
        clearList(false);
    if (loadRdxFile(path, channel))
        return;
    if (!takePathSource(path, channel))
        return;
    // The recording opened from may be gone while the rest of its channel
    // is still in the folder.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return;

    const QVector<TimeTableDay> tables = readFolderTimeTables(path, channel);
    QDateTime start;
    QDateTime end;
    for (const TimeTableDay &table : tables) {
        // Several tables all add runs; the days shown are the last one's.
        start = timeline::dayStart(table.date);
        end = timeline::dayEnd(table.date);
        if (table.crossesMidnight)
            end = timeline::dayEnd(table.date.addDays(1));
        addFileRuns(table.filePath, tableRuns(table));
    }
    if (!tables.isEmpty() && start.isValid() && end.isValid()) {
        m_dayStart = start;
        m_dayEnd = end;
        showDayRange(PATH_MODE, channel, start, end);
        return;
    }
    // No time table: the index decides. The stored channel is dropped so
    // that the index loader sees a new source.
    m_channel = -1;
    loadIdxFile(path, channel);
    showDayRange(PATH_MODE, channel, m_dayStart, m_dayEnd);
}

bool TimelineLoader::loadRdxFile(const QString &path, int channel)
{
    if (!m_view)
        return false;
    RdxLocation where;
    RdxChannel data;
    if (!locateRdx(path, where) || readRdxChannel(where, channel, data) != SourceStatus::Ok)
        return false;
    if (!takePathSource(path, channel))
        return false;

    const QDateTime start = timeline::dayStart(where.date);
    const QDateTime end = timeline::dayEnd(where.date);
    int recordings = 0;
    int gone = 0;
    QVector<DataSpan> unplayable;
    const QVector<DataSpan> spans = readRdxChannelSpans(where, channel, &recordings, &gone, &unplayable);
    holdRdxAgainstData(where, channel, spans, recordings, gone, data);
    if (data.present && start.isValid() && end.isValid()) {
        // The day's map marks whole minutes for all recordings together:
        // the bars are cut to where the channel's recordings have data, and
        // a minute held only by recordings nothing of which plays has none.
        addRuns(runsWithinData(buildDayRuns(where.date, data.map), spans + unplayable), false);
        m_dayStart = start;
        m_dayEnd = end;
        showDayRange(PATH_MODE, channel, start, end);
        return true;
    }
    // The channel is not in the file, or the folder names no date.
    showStoredDay();
    return true;
}

void TimelineLoader::holdRdxAgainstData(const RdxLocation &where, int channel, const QVector<DataSpan> &spans,
                                        int recordings, int gone, RdxChannel &data)
{
    if (channel < 0 || channel >= RDX_MAX_CHANNELS || !where.date.isValid())
        return;
    // Held against the whole day's recordings, also from an hour folder: a
    // recording of the hour before may run into this one.
    RdxLocation day = where;
    day.hour = RDX_WHOLE_DAY;
    RdxChannel dayData;
    int dayRecordings = recordings;
    int dayGone = gone;
    const QVector<DataSpan> daySpans
        = where.hour == RDX_WHOLE_DAY ? spans : readRdxChannelSpans(day, channel, &dayRecordings, &dayGone);
    if (readRdxChannel(day, channel, dayData) != SourceStatus::Ok)
        return;
    const QString problem = rdxChannelMismatch(day, dayData.present ? dayData.map : MinuteMap{}, daySpans,
                                               dayRecordings, dayGone);
    // The other channels' maps are held against their recordings off this
    // thread, once for each state of the file.
    const QFileInfo file(where.filePath);
    const QString state = QStringLiteral("%1|%2|%3")
                              .arg(file.absoluteFilePath())
                              .arg(file.size())
                              .arg(file.lastModified().toMSecsSinceEpoch());
    if (!problem.isEmpty() || !m_rdxLookedAt.contains(state)) {
        m_rdxLookedAt.insert(state);
        TableMender::instance().mendFile(where.filePath, QFileInfo(file.absolutePath()).fileName(),
                                         [day](const QByteArray &now, QByteArray &made, QString &why) {
                                             return remakeRdx(day, now, made, why);
                                         });
    }
    // What is shown is what was checked: the file may be made again
    // meanwhile.
    MinuteMap held = dayData.map;
    if (!problem.isEmpty()) {
        // Shown as the data have it; the file is made again where it can be
        // written, and named then.
        qWarning("%s: %s; the recordings' data are shown", qUtf8Printable(where.filePath),
                 qUtf8Printable(problem));
        held = minutesOfData(day, dayData.present ? dayData.map : MinuteMap{}, daySpans, dayRecordings);
        dayData.present = true;
    }
    // In an hour folder only its hour.
    data.channels = dayData.channels;
    data.present = dayData.present;
    data.map = MinuteMap{};
    for (int m = 0; m < MINUTES_IN_DAY; ++m)
        if (where.hour == RDX_WHOLE_DAY || (where.hour >= 0 && m / 60 == where.hour))
            data.map[size_t(m)] = held[size_t(m)];
}

bool TimelineLoader::loadIdxFile(const QString &path, int channel)
{
    if (!m_view)
        return false;
    IndexDays index;
    const SourceStatus status = readIndexDays(path, index);
    if (status == SourceStatus::Missing)
        return false;
    if (!takePathSource(path, channel))
        return false;
    // The bars begin and end where the recording's data do.
    DataSpan data;
    readRecordingData(path, data);
    // Nothing of a recording without a key frame plays: its readers leave
    // it out, and so does its bar.
    const bool lies = status != SourceStatus::Ok || !recformat::indexFileProblem(index.filePath, path).isEmpty();
    if (lies && !recformat::hasVideoKeyFrame(path))
        return false;
    // An index that is not its recording's gives way to the recording's
    // data, and is made again off this thread.
    if (data.start.isValid() && data.end.isValid() && lies) {
        TableMender::instance().mend(path, TableMender::Side::IndexFile);
        index.maps = dataMinutesByDay(data);
        index.startDate = data.start.date();
    } else if (status != SourceStatus::Ok || !index.startDate.isValid()
               || toDateInt(index.startDate) < EARLIEST_INDEX_DATE) {
        return false;
    }

    // Entries after midnight have maps of their own days; the range covers
    // every day the recording touches.
    QDate first = index.startDate;
    QDate last = index.startDate;
    QVector<TIMETABLE_RECORD> runs;
    for (auto it = index.maps.cbegin(); it != index.maps.cend(); ++it) {
        first = qMin(first, it.key());
        last = qMax(last, it.key());
        runs += runsAtData(buildDayRuns(it.key(), it.value()), data.start, data.end);
    }
    addFileRuns(index.filePath, joinedAtMidnight(runs));
    const QDateTime start = timeline::dayStart(first);
    const QDateTime end = timeline::dayEnd(last);
    if (start.isValid() && end.isValid()) {
        m_dayStart = start;
        m_dayEnd = end;
        showDayRange(PATH_MODE, channel, start, end);
    } else {
        showStoredDay();
    }
    return true;
}

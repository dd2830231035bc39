/*
 * Builds the inputs the timeline tests share and brings results into a form they can compare. The
 * same kind of spans makes a minute map for the C++ code or JSON for the Python fixture script,
 * whose answers come back through runFixtures(). Recorded times are wall-clock times counted as
 * UTC, so the process zone does not move them. The fake view logs the loader's calls and answers a
 * clearing or reset with resetSource().
 */
#include "TimelineTestSupport.h"

#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <ctime>
#include <ostream>

namespace timelinetest {

// A span marks its minutes up to but not including end, so {600, 660, 1} is 10:00 to 10:59. Where
// spans overlap, the later one wins. Spans must lie within 0 to 1440.
timeline::MinuteMap mapOf(std::initializer_list<Span> spans)
{
    timeline::MinuteMap map{};
    for (const Span &s : spans) {
        for (int i = s.first; i < s.end; ++i)
            map[size_t(i)] = uint8_t(s.type);
    }
    return map;
}

QJsonArray spansJson(std::initializer_list<Span> spans)
{
    QJsonArray out;
    for (const Span &s : spans)
        out.append(QJsonArray{s.first, s.end, s.type});
    return out;
}

// A failing script marks the test as failed but does not stop it, and output that is not JSON
// gives an empty object. A caller that indexes the answer has to check its size first.
QJsonObject runFixtures(const QJsonObject &request)
{
    const QString script = testsupport::sourceDir() + QStringLiteral("/tests/timeline/timeline_fixtures.py");
    const testsupport::ProcessResult result = testsupport::runProcess(
        QStringLiteral(OPLAYER_PYTHON), {script}, QJsonDocument(request).toJson(QJsonDocument::Compact));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    return QJsonDocument::fromJson(result.standardOutput).object();
}

void writeFixtures(const QJsonArray &files)
{
    runFixtures(QJsonObject{{"files", files}});
}

QVector<RunSeconds> seconds(const QVector<TIMETABLE_RECORD> &runs)
{
    QVector<RunSeconds> out;
    for (const TIMETABLE_RECORD &r : runs)
        out.append({r.type, r.start.toSecsSinceEpoch(), r.end.toSecsSinceEpoch()});
    return out;
}

QVector<RunSeconds> secondsFromJson(const QJsonArray &runs)
{
    QVector<RunSeconds> out;
    for (const QJsonValue &v : runs) {
        const QJsonArray a = v.toArray();
        out.append({a.at(0).toInt(), qint64(a.at(1).toDouble()), qint64(a.at(2).toDouble())});
    }
    return out;
}

std::ostream &operator<<(std::ostream &out, const RunSeconds &r)
{
    return out << "{type " << r.type << ", "
               << QDateTime::fromSecsSinceEpoch(r.first, Qt::UTC).toString(Qt::ISODate).toStdString() << " .. "
               << QDateTime::fromSecsSinceEpoch(r.last, Qt::UTC).toString(Qt::ISODate).toStdString() << "}";
}

QDateTime recorded(int yyyymmdd, int hhmmss)
{
    return QDateTime(QDate(yyyymmdd / 10000, yyyymmdd % 10000 / 100, yyyymmdd % 100),
                     QTime(hhmmss / 10000, hhmmss % 10000 / 100, hhmmss % 100), Qt::UTC);
}

qint64 utc(const char *iso)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    // Keeps the clock reading; toUTC() would shift it by the process zone's offset.
    t.setTimeSpec(Qt::UTC);
    return t.toSecsSinceEpoch();
}

// An unset TZ and an empty one mean different things, so both the flag and the old value are kept.
// tzset() makes the C library take up the change.
ScopedTimeZone::ScopedTimeZone(const char *zone)
    : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_had)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}

FakeView::FakeView(TimelineLoader *l) : loader(l)
{
    resetView();
    // The resetView() above counted itself; tests count from zero.
    resets = 0;
}

void FakeView::clearRecords(bool overview)
{
    (overview ? overviewList : selected).clear();
    ++(overview ? overviewClears : selectedClears);
    if (loader)
        loader->resetSource();
}

void FakeView::addRecord(const TIMETABLE_RECORD &record, bool overview)
{
    (overview ? overviewList : selected).append(record);
    ++adds;
}

void FakeView::dropDay(const QDate &day, bool overview)
{
    droppedDays.append(day);
    QVector<TIMETABLE_RECORD> &list = overview ? overviewList : selected;
    // Backwards, so a removal does not shift entries still to be looked at.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list[i].start.date() == day)
            list.remove(i);
    }
}

void FakeView::range(QDateTime &s, QDateTime &e) const
{
    s = start;
    e = end;
}

void FakeView::showRange(const QDateTime &s, const QDateTime &e, bool wholeDays)
{
    shown.append({s, e, wholeDays});
}

void FakeView::resetView()
{
    const QDate today = QDate::currentDate();
    start = today.addDays(-1).startOfDay(Qt::UTC);
    end = today.addDays(1).startOfDay(Qt::UTC).addSecs(-1);
    selected.clear();
    overviewList.clear();
    ++resets;
    if (loader)
        loader->resetSource();
}

void FakeView::forgetCalls()
{
    selectedClears = overviewClears = adds = resets = 0;
    droppedDays.clear();
    shown.clear();
}

QMap<QString, QByteArray> snapshotFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

ImmutableFile::ImmutableFile(const QString &path) : m_path(path)
{
    if (!testsupport::haveProgram(QStringLiteral("chattr")))
        return;
    m_set = testsupport::runProcess(QStringLiteral("chattr"), {QStringLiteral("+i"), path}).exitCode == 0;
    QFile probe(path);
    // The attribute counts only if opening the file for writing really fails.
    m_ok = m_set && !probe.open(QIODevice::ReadWrite);
}

ImmutableFile::~ImmutableFile()
{
    // Depends on m_set, not m_ok: the attribute has to come off even where it did not stop the
    // probe.
    if (m_set)
        testsupport::runProcess(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
}

} // namespace timelinetest

// GoogleTest finds this through the namespace of QDateTime, the global one here, so it stays
// outside timelinetest.
void PrintTo(const QDateTime &t, std::ostream *out)
{
    *out << (t.isValid() ? t.toString(Qt::ISODate).toStdString() : std::string("(invalid)"));
}

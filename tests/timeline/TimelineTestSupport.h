#pragma once
// Helpers of the timeline tests: the fixture writer (a Python script that
// writes the files from their byte layouts), a fake scale view, minute maps
// and a time zone set for the length of a test.

#include "ITimelineView.h"
#include "TimelineLoader.h"
#include "TimelineRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <initializer_list>

namespace timelinetest {

// A span of a minute map: minutes [first, end) hold type.
struct Span {
    int first;
    int end;
    int type;
};

timeline::MinuteMap mapOf(std::initializer_list<Span> spans);
QJsonArray spansJson(std::initializer_list<Span> spans);

// Runs the fixture script on a request ({"files": [...], "runs": [...]});
// fails the test when the script fails.
QJsonObject runFixtures(const QJsonObject &request);
void writeFixtures(const QJsonArray &files);

// A run as (type, first second, last second since the epoch).
struct RunSeconds {
    int type;
    qint64 first;
    qint64 last;
    bool operator==(const RunSeconds &o) const { return type == o.type && first == o.first && last == o.last; }
};
QVector<RunSeconds> seconds(const QVector<TIMETABLE_RECORD> &runs);
QVector<RunSeconds> secondsFromJson(const QJsonArray &runs);
std::ostream &operator<<(std::ostream &out, const RunSeconds &r);

// A recorded date and time: zone-free, whatever TZ says.
QDateTime recorded(int yyyymmdd, int hhmmss);
// A UTC moment in seconds, from "2024-03-31T01:00:00".
qint64 utc(const char *iso);

// Sets TZ for the life of the object.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone);
    ~ScopedTimeZone();

private:
    bool m_had;
    QByteArray m_old;
};

// Records what the loaders do to the view. A clear drops the loader's
// source, as the real view's clear signal does through the widget.
class FakeView : public ITimelineView
{
public:
    struct Shown {
        QDateTime start;
        QDateTime end;
        bool wholeDays;
    };

    explicit FakeView(TimelineLoader *loader = nullptr);

    void clearRecords(bool overview) override;
    void addRecord(const TIMETABLE_RECORD &record, bool overview) override;
    void dropDay(const QDate &day, bool overview) override;
    void range(QDateTime &start, QDateTime &end) const override;
    void showRange(const QDateTime &start, const QDateTime &end, bool wholeDays) override;
    void resetView() override;

    // Forget the calls so far (the lists stay).
    void forgetCalls();

    TimelineLoader *loader;
    QVector<TIMETABLE_RECORD> selected;
    QVector<TIMETABLE_RECORD> overviewList;
    int selectedClears = 0;
    int overviewClears = 0;
    int adds = 0;
    int resets = 0;
    QVector<QDate> droppedDays;
    QVector<Shown> shown;
    QDateTime start;
    QDateTime end;
};

// Every file under a folder with its bytes, to show nothing was changed.
QMap<QString, QByteArray> snapshotFiles(const QString &folder);

// Makes a file immutable (chattr +i), so that not even root can open it for
// writing, and undoes it when destroyed. ok() is false where the file
// system cannot do it.
class ImmutableFile
{
public:
    explicit ImmutableFile(const QString &path);
    ~ImmutableFile();
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_set = false;
    bool m_ok = false;
};

} // namespace timelinetest

// Readable dates in test failures.
void PrintTo(const QDateTime &t, std::ostream *out);

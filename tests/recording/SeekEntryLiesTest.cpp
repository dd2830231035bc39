// One entry in the middle of a side file that lies while the table as a
// whole looks sound (in order, counted right, inside the recording, the
// sampled entries true): a seek to any second of the recording still
// starts on the key frame at or before it, as the recording has it.

#include "BuilderFixture.h"
#include "EntryTable.h"
#include "MediaSourceTestSupport.h"
#include "TableCheck.h"
#include "TimeTable.h"

#include <QTemporaryDir>

#include <set>

extern "C" {
#include <libavutil/log.h>
}

namespace seek_entry_lies_test {
using namespace mstest;
using entrytable::Table;

namespace {

// The recording's units in file order.
struct Units {
    QVector<recgen::UnitInfo> keys;   // video key frames
    QVector<recgen::UnitInfo> video;  // every picture
    qint64 fileSize = 0;
};

struct EntryLie {
    const char *name;
    int dropped;   // entries after the lying one that leave the table
    std::function<qint64(const Units &, const Table &, int i)> offset;
    // The whole-table checks at reading do not see it.
    bool unseen = true;
};

QVector<EntryLie> entryLies()
{
    const auto keyAt = [](const Units &u, qint64 offset) {
        for (int k = 0; k < u.keys.size(); ++k)
            if (u.keys[k].offset == offset)
                return k;
        return -1;
    };
    return {
        {"a predicted picture", 0,
         [](const Units &u, const Table &t, int i) {
             for (const recgen::UnitInfo &p : u.video)
                 if (p.offset > t.offset(i) && !p.key)
                     return p.offset;
             return qint64(-1);
         }},
        {"the middle of its key frame", 0,
         [keyAt](const Units &u, const Table &t, int i) {
             return t.offset(i) + u.keys[keyAt(u, t.offset(i))].length / 2;
         }},
        {"the next key frame, whose own entry is gone", 1,
         [keyAt](const Units &u, const Table &t, int i) { return u.keys[keyAt(u, t.offset(i)) + 1].offset; }},
        {"the key frame three seconds on, the entries between gone", 3,
         [keyAt](const Units &u, const Table &t, int i) { return u.keys[keyAt(u, t.offset(i)) + 3].offset; }},
        {"the previous key frame", 0,
         [keyAt](const Units &u, const Table &t, int i) { return u.keys[keyAt(u, t.offset(i)) - 1].offset; },
         false},
        {"past the recording's end", 0, [](const Units &u, const Table &, int) { return u.fileSize + 4096; },
         false},
    };
}

class SeekEntryLies : public ::testing::TestWithParam<recgen::Layout>
{
protected:
    void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
};

} // namespace

TEST_P(SeekEntryLies, EverySecondStartsOnItsOwnKeyFrame)
{
    const bool backup = GetParam() == recgen::Layout::Backup;
    for (const EntryLie &lie : entryLies()) {
        SCOPED_TRACE(lie.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        recgen::FolderSpec fs;
        fs.layout = GetParam();
        fs.base = smallSpec(0, 5, 20000);
        fs.writeRdx = false;
        recgen::Manifest m;
        ASSERT_TRUE(recgen::writeFolder(dir.path(), fs, m));
        ASSERT_EQ(m.files.size(), 1);
        const recgen::FileInfo &file = m.files[0];
        const QString side = backup ? file.ttxPath : file.idxPath;
        const QString folder = backup ? dir.path() : QFileInfo(file.path).absolutePath();

        Units units;
        units.fileSize = QFileInfo(file.path).size();
        for (const recgen::UnitInfo &u : m.units) {
            if (u.video)
                units.video.append(u);
            if (u.video && u.key)
                units.keys.append(u);
        }
        Table table = Table::read(buildertest::readFile(side), backup);
        ASSERT_EQ(table.records.size(), units.keys.size());
        const int i = entrytable::unsampledMiddle(table.records.size(), lie.dropped);
        ASSERT_GE(i, 0);
        const qint64 to = lie.offset(units, table, i);
        ASSERT_GE(to, 0);
        table.setOffset(i, to);
        table.records.remove(i + 1, lie.dropped);
        const QByteArray lying = table.bytes();
        buildertest::writeFile(side, lying);
        if (backup)
            EXPECT_EQ(recformat::timeTableProblem(side).isEmpty(), lie.unseen);
        else
            EXPECT_EQ(recformat::indexFileProblem(side, file.path).isEmpty(), lie.unseen);

        std::vector<Unit> keys = manifestUnits(m, true);
        sortForward(keys);
        Recorder rec;
        SourcePtr source = makeSource();
        const MEDIASOURCEINFO info = rec.info(folder, ~quint64(0), backup ? 0 : 2);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        for (int s = 0; s < 20; ++s) {
            const QTime at = fs.base.startTime.addSecs(s);
            const int hhmmss = at.hour() * 10000 + at.minute() * 100 + at.second();
            SCOPED_TRACE("seek to " + at.toString().toStdString());
            const Unit *want = nullptr;
            for (const Unit &k : keys)
                if (k.key3() <= std::make_tuple(keys.front().date, hhmmss, 0))
                    want = &k;
            ASSERT_NE(want, nullptr);
            rec.clear();
            source->seekTo(2024, 1, 31, at.hour(), at.minute(), at.second());
            ASSERT_TRUE(waitIdle(*source, rec));
            std::vector<Unit> got = rec.units();
            ASSERT_FALSE(got.empty());
            EXPECT_TRUE(got.front() == *want) << "first " << got.front() << ", want " << *want;
        }
        // Read, never written.
        EXPECT_EQ(buildertest::readFile(side), lying);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SeekEntryLies,
                         ::testing::Values(recgen::Layout::Backup, recgen::Layout::Recorder),
                         [](const ::testing::TestParamInfo<recgen::Layout> &p) {
                             return std::string(p.param == recgen::Layout::Backup ? "TimeTable" : "IndexFile");
                         });

} // namespace seek_entry_lies_test

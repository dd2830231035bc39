// One entry in the middle of a side file that lies while the table as a
// whole looks sound (in order, counted right, inside the recording, the
// sampled entries true): a seek to any second of the recording still
// starts on the key frame at or before it, as the recording has it, and the
// side file is made again on disk (the lie kept as .bad) and its recording
// named once; where its folder cannot be written, nothing is written.

#include "BuilderFixture.h"
#include "EntryTable.h"
#include "MediaSourceTestSupport.h"
#include "TableCheck.h"
#include "TableMender.h"
#include "TimeTable.h"

#include <QMutex>
#include <QTemporaryDir>

#include <QDirIterator>

#include <unistd.h>

#include <memory>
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

// The recordings the mender names, as it names them.
class Named
{
public:
    Named()
    {
        m_connection = QObject::connect(&TableMender::instance(), &TableMender::tableRemade,
                                        [this](const QString &recording, const QString &keptAs) {
                                            QMutexLocker lock(&m_mutex);
                                            m_names << recording;
                                            m_kept << keptAs;
                                        });
        m_forSession = QObject::connect(&TableMender::instance(), &TableMender::tableCorrectedForSession,
                                        [this](const QString &recording, const QString &sideFile) {
                                            QMutexLocker lock(&m_mutex);
                                            m_corrected << recording + QStringLiteral(": ") + sideFile;
                                        });
    }
    ~Named()
    {
        TableMender::instance().waitIdle(120000);
        QObject::disconnect(m_connection);
        QObject::disconnect(m_forSession);
    }
    // Side files that lie and cannot be written, as "recording: side file".
    QStringList corrected()
    {
        QMutexLocker lock(&m_mutex);
        return m_corrected;
    }
    QStringList names()
    {
        QMutexLocker lock(&m_mutex);
        return m_names;
    }
    QStringList kept()
    {
        QMutexLocker lock(&m_mutex);
        return m_kept;
    }

private:
    QMetaObject::Connection m_connection, m_forSession;
    QMutex m_mutex;
    QStringList m_names, m_kept, m_corrected;
};

// Root writes into any folder. While it lives, the whole process (every
// thread, the mender's among them, whenever it started) acts as nobody on a
// tree handed to nobody; capabilities dropped by one thread would leave the
// others, and the tests after it in the same process, as they were.
class AsNobody
{
public:
    explicit AsNobody(const QString &tree)
    {
        if (::geteuid() != 0)
            return;
        const QByteArray top = QFile::encodeName(tree);
        if (::chown(top.constData(), kNobody, kNobody) != 0)
            return;
        QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (::chown(QFile::encodeName(it.next()).constData(), kNobody, kNobody) != 0)
                return;
        // glibc sets the effective user of every thread of the process.
        m_active = ::seteuid(kNobody) == 0;
    }
    ~AsNobody()
    {
        if (m_active)
            (void)::seteuid(0);
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;

    // The folder cannot be written by this process now (as nobody, or as
    // an ordinary user all along).
    bool holds(const QString &tree) const { return ::geteuid() != 0 && QFileInfo(tree).isReadable(); }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_active = false;
};

class SeekEntryLies : public ::testing::TestWithParam<recgen::Layout>
{
protected:
    void SetUp() override { av_log_set_level(AV_LOG_ERROR); }

    // For every lie: a folder whose side file lies in that one entry; a seek
    // to every second starts on the key frame at or before it. then(lie,
    // recording, side file, its lying bytes) checks what follows.
    void seekThroughEveryLie(bool writable,
                             const std::function<void(const EntryLie &, const QString &, const QString &,
                                                      const QByteArray &)> &then)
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
            // Every entry held against the recording: the lie shows.
            EXPECT_FALSE((backup ? recformat::timeTableProblemEveryEntry(side, file.path)
                                 : recformat::indexFileProblemEveryEntry(side, file.path))
                             .isEmpty());
            const QFile::Permissions was = QFile::permissions(folder);
            std::unique_ptr<AsNobody> nobody;
            if (!writable) {
                ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                              | QFile::ExeGroup | QFile::ReadOther
                                                              | QFile::ExeOther));
                nobody = std::make_unique<AsNobody>(dir.path());
                if (!nobody->holds(dir.path())) {
                    nobody.reset();
                    QFile::setPermissions(folder, was);
                    GTEST_SKIP() << "cannot give up the right to write into any folder here";
                }
            }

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
            ASSERT_TRUE(TableMender::instance().waitIdle(120000));
            then(lie, file.path, side, lying);
            source.reset();
            nobody.reset();
            QFile::setPermissions(folder, was);
        }
    }
};

} // namespace

TEST_P(SeekEntryLies, EverySecondStartsOnItsOwnKeyFrameAndTheTableIsMadeAgain)
{
    const bool backup = GetParam() == recgen::Layout::Backup;
    Named named;
    int remade = 0;
    seekThroughEveryLie(true, [&](const EntryLie &, const QString &recording, const QString &side,
                                  const QByteArray &lying) {
        // Found where it was used or, as the listing's check finds it, where
        // it was read: made again either way.
        ++remade;
        // The lie kept beside a table that holds in every entry.
        EXPECT_EQ(buildertest::readFile(side + ".bad"), lying);
        EXPECT_TRUE((backup ? recformat::timeTableProblemEveryEntry(side, recording)
                            : recformat::indexFileProblemEveryEntry(side, recording))
                        .isEmpty());
        // Asked again (another reader of the recording, a second lie found
        // in the old table): the true table stays.
        const QByteArray made = buildertest::readFile(side);
        TableMender::instance().mend(recording,
                                     backup ? TableMender::Side::TimeTable : TableMender::Side::IndexFile);
        ASSERT_TRUE(TableMender::instance().waitIdle(120000));
        EXPECT_EQ(buildertest::readFile(side), made);
        EXPECT_FALSE(QFileInfo::exists(side + ".bad1"));
        // Named once, with the name the lie is kept under.
        ASSERT_EQ(named.names().size(), remade) << named.kept().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(named.names().last(), QFileInfo(recording).fileName());
        EXPECT_EQ(named.kept().last(), QFileInfo(side).fileName() + ".bad");
    });
    EXPECT_EQ(remade, entryLies().size());
    EXPECT_EQ(named.names().size(), remade);
}

// The lie found where it is used stands corrected in memory only: a folder
// that cannot be written keeps the side file as it is, and the lie is named
// once all the same, as corrected for this session. Seen failing: not named.
TEST_P(SeekEntryLies, InAFolderThatCannotBeWrittenNothingIsWritten)
{
    Named named;
    int lies = 0;
    seekThroughEveryLie(false, [&](const EntryLie &, const QString &recording, const QString &side,
                                   const QByteArray &lying) {
        ++lies;
        EXPECT_EQ(buildertest::readFile(side), lying);
        EXPECT_EQ(buildertest::folderFiles(QFileInfo(side).absolutePath()).filter(".bad").size(), 0);
        EXPECT_EQ(buildertest::folderFiles(QFileInfo(side).absolutePath()).size(), 2);
        // Asked again (another seek, another reader): not named again.
        TableMender::instance().mend(recording, GetParam() == recgen::Layout::Backup
                                                    ? TableMender::Side::TimeTable
                                                    : TableMender::Side::IndexFile);
        ASSERT_TRUE(TableMender::instance().waitIdle(120000));
        ASSERT_EQ(named.corrected().size(), lies);
        EXPECT_EQ(named.corrected().last(),
                  QFileInfo(recording).fileName() + QStringLiteral(": ") + QFileInfo(side).fileName());
    });
    EXPECT_TRUE(named.names().isEmpty());
}

// Asked for tables that hold in every entry (another reader's doubt, a
// listing that made the table again first): nothing is written, nobody
// is told.
TEST_P(SeekEntryLies, ATrueTableIsNeverMadeAgainEvenWhenAsked)
{
    const bool backup = GetParam() == recgen::Layout::Backup;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec fs;
    fs.layout = GetParam();
    fs.channels = 3;
    fs.filesPerChannel = 2;
    fs.base = smallSpec(0, 5, 12000);
    fs.writeRdx = false;
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(dir.path(), fs, m));
    ASSERT_EQ(m.files.size(), 6);
    QMap<QString, QByteArray> before;
    for (const recgen::FileInfo &f : m.files)
        before[backup ? f.ttxPath : f.idxPath] = buildertest::readFile(backup ? f.ttxPath : f.idxPath);
    Named named;
    for (int round = 0; round < 2; ++round)
        for (const recgen::FileInfo &f : m.files)
            TableMender::instance().mend(f.path, backup ? TableMender::Side::TimeTable : TableMender::Side::IndexFile);
    ASSERT_TRUE(TableMender::instance().waitIdle(120000));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        EXPECT_EQ(buildertest::readFile(it.key()), it.value()) << it.key().toStdString();
        EXPECT_FALSE(QFileInfo::exists(it.key() + ".bad")) << it.key().toStdString();
    }
    EXPECT_TRUE(named.names().isEmpty()) << named.names().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, SeekEntryLies,
                         ::testing::Values(recgen::Layout::Backup, recgen::Layout::Recorder),
                         [](const ::testing::TestParamInfo<recgen::Layout> &p) {
                             return std::string(p.param == recgen::Layout::Backup ? "TimeTable" : "IndexFile");
                         });

} // namespace seek_entry_lies_test

// A side file that parses but is not its recording's (offsets past its end
// or beside its units, another channel's, day's or time's) must not decide
// where the recording plays: the media source plays the recording whole,
// under its own channel and times, seeks land on the right picture, and
// nothing calls the intact recording cut short. The lie found where it was
// read is made again and its recording named.

#include "BuilderFixture.h"
#include "MediaSourceTestSupport.h"
#include "TableCheck.h"
#include "TableMender.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/log.h>
}

namespace table_lies_test {
using namespace mstest;

namespace {

struct IndexLie {
    const char *name;
    std::function<QByteArray(QByteArray)> apply;  // the good index file's bytes
};

void putLe32(QByteArray &bytes, int at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xFF);
}

qint32 le32At(const QByteArray &bytes, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(bytes[at + i])) << (8 * i);
    return qint32(v);
}

// Every entry's field at `field` (0 offset, 4 milliseconds) through f.
QByteArray withIndexEntries(QByteArray idx, int field, const std::function<qint32(int, int, qint32)> &f)
{
    const int count = quint8(idx[8]) | quint8(idx[9]) << 8;
    for (int i = 0; i < count; ++i) {
        const int at = 294 + 16 * i + field;
        putLe32(idx, at, f(i, count, le32At(idx, at)));
    }
    return idx;
}

QVector<IndexLie> indexLies()
{
    return {
        {"every offset past the recording's end",
         [](QByteArray t) { return withIndexEntries(t, 0, [](int, int, qint32) { return qint32(0x7FFF0000); }); }},
        {"every offset beside its unit",
         [](QByteArray t) { return withIndexEntries(t, 0, [](int, int, qint32 o) { return o + 1; }); }},
        {"another day's",
         [](QByteArray t) {
             putLe32(t, 30, 2024 - 1900 + 1);
             return t;
         }},
        {"other times",
         [](QByteArray t) { return withIndexEntries(t, 4, [](int, int, qint32 ms) { return ms + 7200000; }); }},
        {"a count above its entries",
         [](QByteArray t) {
             const int count = quint8(t[8]) | quint8(t[9]) << 8;
             t[8] = char(count + 10);
             return t;
         }},
        {"the first and last entries swapped",
         [](QByteArray t) {
             const int count = quint8(t[8]) | quint8(t[9]) << 8;
             const QByteArray first = t.mid(294, 16);
             t.replace(294, 16, t.mid(294 + 16 * (count - 1), 16));
             t.replace(294 + 16 * (count - 1), 16, first);
             return t;
         }},
        {"two neighbours' times swapped",
         [](QByteArray t) {
             const qint32 one = le32At(t, 294 + 16 + 4);
             putLe32(t, 294 + 16 + 4, le32At(t, 294 + 32 + 4));
             putLe32(t, 294 + 32 + 4, one);
             return t;
         }},
        {"cut to its first half",
         [](QByteArray t) {
             const int keep = (quint8(t[8]) | quint8(t[9]) << 8) / 2;
             t[8] = char(keep);
             t[9] = 0;
             return t.left(294 + 16 * keep);
         }},
        {"every entry pointing at the next key frame",
         [](QByteArray t) {
             const int count = quint8(t[8]) | quint8(t[9]) << 8;
             for (int i = 0; i + 1 < count; ++i)
                 putLe32(t, 294 + 16 * i, le32At(t, 294 + 16 * (i + 1)));
             t[8] = char(count - 1);
             return t.left(294 + 16 * (count - 1));
         }},
        {"an entry before the recording",
         [](QByteArray t) { return withIndexEntries(t, 4, [](int i, int, qint32 ms) { return i == 0 ? -1000 : ms; }); }},
    };
}

class TableLies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        ASSERT_TRUE(dir.isValid());
    }

    // One recording of channel 1 from 12:00:00, a key frame a second.
    QString writeRecording(recgen::Layout layout, recgen::Manifest &m, QString &sideFile)
    {
        const QString folder = dir.filePath(QStringLiteral("f%1").arg(++folders));
        recgen::FolderSpec fs;
        fs.layout = layout;
        fs.base = smallSpec(0, 10, 4000);
        EXPECT_TRUE(recgen::writeFolder(folder, fs, m));
        sideFile = layout == recgen::Layout::Backup ? m.files[0].ttxPath : m.files[0].idxPath;
        return layout == recgen::Layout::Backup ? folder : QFileInfo(m.files[0].path).absolutePath();
    }

    // Plays the folder from the start, then seeks to 12:00:02: every picture,
    // under the recording's own channel and times, and the right ones after
    // the seek; no file is said to be cut short or damaged.
    void expectPlaysRight(const QString &folder, int layout, const recgen::Manifest &m)
    {
        std::vector<Unit> want = manifestUnits(m);
        sortForward(want);
        std::vector<Unit> fromTwo;
        for (const Unit &u : want)
            if (u.time >= 120002)
                fromTwo.push_back(u);

        Recorder rec;
        SourcePtr source = makeSource();
        const MEDIASOURCEINFO info = rec.info(folder, ~quint64(0), layout);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameUnits(rec.units(), want));
        int date = 0, time = 0;
        ASSERT_TRUE(source->getStartTime(&date, &time));
        EXPECT_EQ(date, 20240131);
        EXPECT_EQ(time, 120000);
        // The last record is the last key frame's, as the data have it.
        const std::vector<Unit> keys = manifestUnits(m, true);
        ASSERT_TRUE(source->getEndTime(&date, &time));
        EXPECT_EQ(date, keys.back().date);
        EXPECT_EQ(time, keys.back().time);

        rec.clear();
        source->seekTo(2024, 1, 31, 12, 0, 2);
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameUnits(rec.units(), fromTwo));
        for (const Status &s : rec.statuses()) {
            EXPECT_NE(s.code, SOURCE_STATUS_FILE_CUT_SHORT) << s.text.toStdString();
            EXPECT_NE(s.code, SOURCE_STATUS_DATA_SKIPPED) << s.text.toStdString();
            EXPECT_NE(s.code, SOURCE_STATUS_NO_TIMETABLE) << s.text.toStdString();
        }
    }

    static bool sameUnits(const std::vector<Unit> &got, const std::vector<Unit> &want)
    {
        EXPECT_EQ(got.size(), want.size());
        for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
            if (!(got[i] == want[i])) {
                ADD_FAILURE() << "first difference at " << i << ": got " << got[i] << ", want " << want[i];
                return false;
            }
        }
        return got.size() == want.size();
    }

    // The recordings the mender names while it lives.
    class Named
    {
    public:
        Named()
        {
            m_connection = QObject::connect(&TableMender::instance(), &TableMender::tableRemade,
                                            [this](const QString &recording) {
                                                QMutexLocker lock(&m_mutex);
                                                m_names << recording;
                                            });
        }
        ~Named() { QObject::disconnect(m_connection); }
        QStringList names() const
        {
            QMutexLocker lock(&m_mutex);
            return m_names;
        }

    private:
        QMetaObject::Connection m_connection;
        mutable QMutex m_mutex;
        QStringList m_names;
    };

    // Found lying where the player read it, the side file was made again in
    // the background, the lie kept as .bad, and its recording named once.
    static void expectMadeAgain(const Named &named, const QString &recording, const QString &side,
                                const QByteArray &lying)
    {
        ASSERT_TRUE(TableMender::instance().waitIdle(120000));
        EXPECT_EQ(buildertest::readFile(side + ".bad"), lying);
        EXPECT_FALSE(QFileInfo::exists(side + ".bad1"));
        const bool index = side.endsWith(".idx");
        EXPECT_TRUE((index ? recformat::indexFileProblemEveryEntry(side, recording)
                           : recformat::timeTableProblemEveryEntry(side, recording))
                        .isEmpty());
        EXPECT_EQ(named.names(), QStringList{QFileInfo(recording).fileName()});
    }

    QTemporaryDir dir;
    int folders = 0;
};

} // namespace

TEST_F(TableLies, ABackupRecordingPlaysRightWhateverItsTimeTableSays)
{
    for (const buildertest::TableDamage &lie : buildertest::tableLies()) {
        SCOPED_TRACE(lie.name);
        recgen::Manifest m;
        QString table;
        const QString folder = writeRecording(recgen::Layout::Backup, m, table);
        buildertest::writeFile(table, lie.apply(buildertest::readFile(table)));
        const QByteArray lying = buildertest::readFile(table);
        const Named named;
        expectPlaysRight(folder, 0, m);
        expectMadeAgain(named, m.files[0].path, table, lying);
    }
}

TEST_F(TableLies, ARecorderRecordingPlaysRightWhateverItsIndexFileSays)
{
    for (const IndexLie &lie : indexLies()) {
        SCOPED_TRACE(lie.name);
        recgen::Manifest m;
        QString index;
        const QString folder = writeRecording(recgen::Layout::Recorder, m, index);
        ASSERT_FALSE(index.isEmpty());
        const QByteArray lying = lie.apply(buildertest::readFile(index));
        buildertest::writeFile(index, lying);
        const Named named;
        expectPlaysRight(folder, 2, m);
        expectMadeAgain(named, m.files[0].path, index, lying);
    }
}

} // namespace table_lies_test

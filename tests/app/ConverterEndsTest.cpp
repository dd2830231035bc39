// How a conversion ends, told on its row: a recording cut short, replaced
// or removed under its conversion ends it early and says why; storage that
// stops answering is told while it lasts; a failure names its reason and
// the file; a recorder's day folder without time tables is listed from its
// index files. A property check changes the recording at random while it
// converts and checks the row's word against what happened.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>

#include "CSSFFileSite.h"
#include "ConversionSource.h"
#include "DialogTestSupport.h"
#include "FakeSite.h"
#include "MediaSourceCodes.h"
#include "MediaSource_SSFFile.h"
#include "OCDlgAviConvertor.h"
#include "RecGen.h"
#include "SSFile.h"
#include "TestSupport.h"

namespace converter_ends_test {

using dialogtest::SettingsHomeTest;
using dialogtest::child;
using dialogtest::waitFor;

namespace {

// What happens to the recording while it converts.
enum class Change { None, Cut, Grown, ReplacedInPlace, ReplacedByRename, Removed, StorageAway };

const char *changeName(Change c)
{
    switch (c) {
    case Change::None: return "none";
    case Change::Cut: return "cut";
    case Change::Grown: return "grown";
    case Change::ReplacedInPlace: return "replaced in place";
    case Change::ReplacedByRename: return "replaced by rename";
    case Change::Removed: return "removed";
    case Change::StorageAway: return "storage away and back";
    }
    return "?";
}

// The recording's storage as the conversion's reader meets it: when a read
// first asks for the byte at `trigger`, `onTrigger` runs there (before the
// read); while `down`, opens and reads fail, and a handle whose read
// failed stays dead after the storage is back (as after a remount).
struct Storage {
    std::atomic<qint64> trigger{-1};
    std::function<void()> onTrigger;
    std::atomic<bool> fired{false};
    std::atomic<qint64> firedAt{-1}; // where the read that met it began
    std::atomic<bool> down{false};
    std::atomic<int> failedReads{0};
    QString only; // only this file is on it
    std::mutex mutex;
    std::set<const QFile *> dead;
};

class StorageFile : public SSFile
{
    static constexpr qint64 kHeadLook = 64;

public:
    explicit StorageFile(std::shared_ptr<Storage> storage) : m_storage(std::move(storage)) {}

protected:
    bool onIt(const QString &name) const { return QFileInfo(name).fileName() == m_storage->only; }
    bool systemOpen(QFile &file) override
    {
        if (m_storage->down.load() && onIt(file.fileName()))
            return false;
        {
            std::lock_guard<std::mutex> lock(m_storage->mutex);
            m_storage->dead.erase(&file);
        }
        return SSFile::systemOpen(file);
    }
    qint64 systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset) override
    {
        // A read of data that holds the place (the spare bytes too: the
        // buffer's read-ahead); not a look at a unit's head (the checks when
        // the file opens), nor one past the place (at the file's end).
        const qint64 end = offset + length + (spare ? spareLength : 0);
        const qint64 at = m_storage->trigger.load();
        if (onIt(path()) && at >= 0 && offset <= at && end > at && end - offset > kHeadLook
            && !m_storage->fired.exchange(true) && m_storage->onTrigger) {
            m_storage->firedAt = offset;
            m_storage->onTrigger();
        }
        const QFile *h = handle();
        bool fail = m_storage->down.load() && onIt(path());
        {
            std::lock_guard<std::mutex> lock(m_storage->mutex);
            if (fail)
                m_storage->dead.insert(h);
            fail = fail || m_storage->dead.count(h) != 0;
        }
        if (fail) {
            ++m_storage->failedReads;
            return -1;
        }
        return SSFile::systemRead(to, length, spare, spareLength, offset);
    }

private:
    std::shared_ptr<Storage> m_storage;
};

// The dialog's sites read through the storage.
void readThrough(OCDlgAviConvertor &dialog, const std::shared_ptr<Storage> &storage)
{
    const std::function<bool(ISite **)> make = dialog.makeFileSite;
    dialog.makeFileSite = [make, storage](ISite **out) {
        if (!make(out) || !*out)
            return false;
        if (auto *site = dynamic_cast<CSSFFileSite *>(*out))
            site->setMediaSourceFactory([storage] {
                auto *source = new MediaSource_SSFFile(SOURCE_KIND_FILE);
                source->setFileFactory(
                    [storage](int) -> std::unique_ptr<SSFile> { return std::make_unique<StorageFile>(storage); });
                return MediaSourcePtr(source);
            });
        return true;
    };
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    return f.open(mode) && f.write(bytes) == bytes.size();
}

int aviFrames(const QString &path)
{
    const testsupport::ProcessResult r = testsupport::runProcess(
        QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                    "stream=nb_read_frames", "-of", "default=noprint_wrappers=1:nokey=1", path});
    bool ok = false;
    const int n = r.standardOutput.trimmed().toInt(&ok);
    return ok ? n : -1;
}

class ConverterEnds : public SettingsHomeTest
{
protected:
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        dialogtest::picturesAvailable();
    }

    QString folder(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    static QString rowText(OCDlgAviConvertor &dialog, int i = 0)
    {
        auto *list = child<QTreeWidget>(&dialog, "twSelectedList");
        if (i >= list->topLevelItemCount())
            return QString();
        // The whole text (the row breaks it into lines that fit).
        const QTreeWidgetItem *row = list->topLevelItem(i);
        return row->toolTip(1).isEmpty() ? row->text(1) : row->toolTip(1);
    }

    // Lists the folder, selects all and starts the batch.
    static void start(OCDlgAviConvertor &dialog, const QString &from)
    {
        dialog.slotFillFileList(from, {});
        dialog.slotSelectAllClicked();
        child<QPushButton>(&dialog, "pbAviConvert")->click();
    }

    static bool finished(OCDlgAviConvertor &dialog, int timeoutMs = 120000)
    {
        auto *button = child<QPushButton>(&dialog, "pbAviConvert");
        return waitFor([&] { return !button->isChecked(); }, timeoutMs);
    }

    QTemporaryDir m_dir;
};

recgen::FileSpec fileSpec(int channel, int seconds, int fps, QDate day = QDate(2024, 1, 31))
{
    recgen::FileSpec spec;
    spec.channel = channel;
    spec.startDate = day;
    // Large units (nearly lossless): the reader's buffer holds a few, so
    // that it reads the file as it converts.
    spec.video.width = 320;
    spec.video.height = 240;
    spec.video.quality = 0;
    spec.video.fps = fps;
    spec.video.gop = fps;
    spec.durationMs = seconds * 1000;
    spec.cameraName = QByteArray("CAM ") + QByteArray::number(channel + 1);
    return spec;
}

} // namespace

// A recording cut short or written over in place by another channel's or
// another day's recording while it converts: the row says the conversion
// ended early and why, as the window's export does, and the AVI holds the
// recording's own pictures up to there. Seen failing: "Convert Success"
// over AVIs of a part of the recording.
TEST_F(ConverterEnds, ARecordingCutOrWrittenOverUnderItsConversionEndsItEarlyAndSaysWhy)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    struct Case {
        const char *name;
        Change change;
        int otherChannel; // the recording written over it (-1: none)
        bool otherDay;
        const char *row;
    };
    const Case cases[] = {
        {"cut at 20 of 90 s", Change::Cut, -1, false, "Convert ended early\nThe recording was cut short."},
        {"another channel's recording", Change::ReplacedInPlace, 1, false,
         "Convert ended early\nThe recording was replaced while it played."},
        {"another day's recording", Change::ReplacedInPlace, 0, true,
         "Convert ended early\nThe recording was replaced while it played."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = folder(QStringLiteral("case%1").arg(&c - cases));
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/CH01_20240131_120000.ssf");
        ASSERT_TRUE(recgen::writeRecording(path, fileSpec(0, 90, 10), manifest, &error)) << error.toStdString();
        const recgen::FileInfo file = manifest.files[0];
        ASSERT_TRUE(writeAll(dir + QStringLiteral("/CH01_20240131_120000.ttx"),
                             recgen::timeTableBytes(file, fileSpec(0, 90, 10))));
        QByteArray other;
        if (c.otherChannel >= 0) {
            const QString otherPath = folder(QStringLiteral("other%1.ssf").arg(&c - cases));
            ASSERT_TRUE(recgen::writeRecording(
                otherPath, fileSpec(c.otherChannel, 90, 10, c.otherDay ? QDate(2024, 2, 1) : QDate(2024, 1, 31)),
                manifest, &error))
                << error.toStdString();
            other = readAll(otherPath);
        }
        // Where the reader first reads a picture past its first buffer
        // (about 4 s; a cut: 20 s in), as it converts; not a key frame, whose
        // head the table's check reads when it opens.
        const std::vector<const recgen::UnitInfo *> units = manifest.videoUnitsOf(file);
        ASSERT_FALSE(units[55]->key);
        auto storage = std::make_shared<Storage>();
        storage->only = QFileInfo(path).fileName();
        storage->trigger = units[c.change == Change::Cut ? 200 : 55]->offset;
        const qint64 cutAt = units[200]->offset + units[200]->length / 2;
        storage->onTrigger = [&] {
            if (c.change == Change::Cut)
                QFile(path).resize(cutAt);
            else
                writeAll(path, other, QIODevice::ReadWrite);
        };
        OCDlgAviConvertor dialog;
        dialog.show();
        readThrough(dialog, storage);
        start(dialog, dir);
        ASSERT_TRUE(finished(dialog)) << rowText(dialog).toStdString();
        EXPECT_TRUE(storage->fired.load());
        EXPECT_EQ(rowText(dialog).toStdString(), c.row);
        if (&c == cases)
            dialogtest::saveScreenshot(&dialog, QStringLiteral("converter_ended_early"));
        const int frames = aviFrames(conversionOutputPath(path));
        EXPECT_GT(frames, 0);
        EXPECT_LT(frames, file.videoUnits);
        if (c.change == Change::Cut) {
            EXPECT_LE(frames, 201);
        }
    }
}

// Storage that stops answering while a recording converts: the row says the
// recording cannot be read while it lasts (as a tile does), and once the
// storage is back the conversion goes on to the recording's end. Seen
// failing: "Converting..." for the whole outage.
TEST_F(ConverterEnds, WhileItsStorageIsAwayTheRowSaysSoAndTheConversionGoesOnAfter)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    const QString dir = folder(QStringLiteral("away"));
    recgen::FolderSpec spec;
    spec.base = fileSpec(0, 40, 10);
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir, spec, manifest, &error)) << error.toStdString();
    const recgen::FileInfo &file = manifest.files[0];
    const std::vector<const recgen::UnitInfo *> units = manifest.videoUnitsOf(file);

    // 7.5 s in, past the reader's first buffer: pictures were converted before.
    auto storage = std::make_shared<Storage>();
    storage->only = QFileInfo(file.path).fileName();
    storage->trigger = units[75]->offset;
    storage->onTrigger = [&] { storage->down = true; };
    OCDlgAviConvertor dialog;
    dialog.show();
    readThrough(dialog, storage);
    start(dialog, dir);
    const QString away = QStringLiteral("%1 cannot be read: trying again").arg(QFileInfo(file.path).fileName());
    ASSERT_TRUE(waitFor([&] { return rowText(dialog) == away; })) << rowText(dialog).toStdString();
    EXPECT_TRUE(child<QPushButton>(&dialog, "pbAviConvert")->isChecked());
    dialogtest::saveScreenshot(&dialog, QStringLiteral("converter_storage_away"));
    storage->down = false;
    ASSERT_TRUE(finished(dialog)) << rowText(dialog).toStdString();
    EXPECT_GT(storage->failedReads.load(), 0);
    EXPECT_EQ(rowText(dialog).toStdString(), "Convert Success");
    EXPECT_EQ(aviFrames(conversionOutputPath(file.path)), file.videoUnits);
}

namespace {

// A site that converts nothing itself: the test tells what its reader does
// (statuses, whether the reader is done with its file) and whether the
// export keeps a file.
class ToldSite : public FakeSite
{
public:
    explicit ToldSite(bool keeps) : m_keeps(keeps) {}
    void startExport(QString path, int channel, int type, int mode, int fps) override
    {
        FakeSite::startExport(path, channel, type, mode, fps);
        m_exporting = true;
    }
    bool isExporting(int) override { return m_exporting; }
    bool stopExport(int) override
    {
        m_exporting = false;
        return m_keeps;
    }
    void discardExport(int) override { m_exporting = false; }

private:
    bool m_keeps;
    bool m_exporting = false;
};

} // namespace

// The row says a recording cannot be read and is tried again only while
// its reader stands at it: a file that did not open is told and ended at
// once (the reader is done with it), and the row goes from "Converting..."
// to its end without that word, however soon the window runs. Seen failing
// under load: "cannot be read: trying again" over a conversion that was
// over, when the row's word ran between the two reports.
TEST_F(ConverterEnds, TheRowSaysTryingAgainOnlyWhileTheReaderStandsAtItsFile)
{
    const QString dir = folder(QStringLiteral("told"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/CH01_20240131_120000.ssf");
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeRecording(path, fileSpec(0, 4, 10), manifest, &error)) << error.toStdString();
    ASSERT_TRUE(writeAll(dir + QStringLiteral("/CH01_20240131_120000.ttx"),
                         recgen::timeTableBytes(manifest.files[0], fileSpec(0, 4, 10))));
    const QString name = QFileInfo(path).fileName();
    const QString away = QStringLiteral("%1 cannot be read: trying again").arg(name);
    struct Case {
        const char *name;
        bool readerDone; // when the stand is told
        bool readable;   // a stand that ends before the file does
        bool keeps;      // the export keeps a file
        QString end;     // the row's last word
    };
    const Case cases[] = {
        {"a file that did not open", true, false, false,
         QStringLiteral("Convert Failed\nThe recording cannot be read.\n") + QDir::toNativeSeparators(path)},
        {"reads that fail while the reader stands at the file", false, true, true, QStringLiteral("Convert Success")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OCDlgAviConvertor dialog;
        dialog.show();
        ToldSite *site = nullptr;
        dialog.makeFileSite = [&](ISite **out) {
            site = new ToldSite(c.keeps);
            *out = site;
            return true;
        };
        auto *list = child<QTreeWidget>(&dialog, "twSelectedList");
        // Every word the row showed, as shown and whole.
        QStringList words;
        QObject::connect(list, &QTreeWidget::itemChanged, &dialog, [&](QTreeWidgetItem *row, int column) {
            if (column == 1)
                words << row->text(1) << row->toolTip(1);
        });
        start(dialog, dir);
        ASSERT_NE(site, nullptr);
        ASSERT_EQ(rowText(dialog), QStringLiteral("Converting..."));
        words.clear();
        // Each report, and the row's word it queued, before the next one:
        // the window runs between them.
        const auto tell = [&](int code) {
            site->emitStatus(1, code, path.toStdString());
            ASSERT_TRUE(site->waitIdle());
            bool ran = false;
            QMetaObject::invokeMethod(&dialog, [&ran] { ran = true; }, Qt::QueuedConnection);
            ASSERT_TRUE(waitFor([&] { return ran; }));
        };
        site->finished = c.readerDone;
        ASSERT_NO_FATAL_FAILURE(tell(SOURCE_STATUS_FILE_UNREADABLE));
        if (c.readable) {
            site->finished = false;
            ASSERT_NO_FATAL_FAILURE(tell(SOURCE_STATUS_FILE_READABLE));
        }
        site->finished = true;
        site->emitStatus(1, SOURCE_STATUS_FILE_FINISHED, path.toStdString());
        ASSERT_TRUE(finished(dialog)) << rowText(dialog).toStdString();
        const bool toldAway = words.contains(away);
        EXPECT_EQ(toldAway, !c.readerDone) << words.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(words.filter(QStringLiteral("trying again")).isEmpty(), c.readerDone);
        if (c.readable) {
            EXPECT_TRUE(words.contains(QStringLiteral("Converting...")));
        }
        EXPECT_EQ(rowText(dialog).toStdString(), c.end.toStdString());
    }
}

// A conversion that keeps no file names why and which file: a recording
// without a picture, and a folder removed under its conversion (the AVI
// cannot be given its name). Seen failing: "Convert Failed" alone.
TEST_F(ConverterEnds, AFailedConversionNamesItsReasonAndTheFile)
{
    struct Case {
        const char *name;
        bool folderRemoved; // else a recording without a picture
        const char *reason;
    };
    const Case cases[] = {
        {"no picture", false, "No picture came to record."},
        {"folder removed", true, "The file or its folder was removed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = folder(QStringLiteral("failed%1").arg(&c - cases));
        recgen::FolderSpec spec;
        spec.base = fileSpec(0, 20, 10);
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(dir, spec, manifest, &error)) << error.toStdString();
        const recgen::FileInfo &file = manifest.files[0];
        auto storage = std::make_shared<Storage>();
        storage->only = QFileInfo(file.path).fileName();
        if (c.folderRemoved) {
            storage->trigger = manifest.videoUnitsOf(file)[75]->offset;
            storage->onTrigger = [&] { QDir(dir).removeRecursively(); };
        } else {
            QFile(file.path).resize(file.dataOffset);
        }
        OCDlgAviConvertor dialog;
        dialog.show();
        readThrough(dialog, storage);
        start(dialog, dir);
        ASSERT_TRUE(finished(dialog)) << rowText(dialog).toStdString();
        const QStringList lines = rowText(dialog).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << rowText(dialog).toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Convert Failed"));
        EXPECT_EQ(lines[1].toStdString(), c.reason);
        EXPECT_EQ(QFileInfo(lines[2]).fileName(), QFileInfo(conversionOutputPath(file.path)).fileName());
    }
}

// A recorder's day folder whose recordings have index files and no time
// tables: they are listed as the window lists that layout, and converted
// (their tables made from the index files). Seen failing: nothing listed.
TEST_F(ConverterEnds, ARecorderDayFolderWithIndexFilesAloneIsListedAndConverted)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    const QString root = folder(QStringLiteral("recorder"));
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Recorder;
    spec.channels = 2;
    spec.base = fileSpec(0, 4, 10);
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(root, spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 2);
    const QString day = QFileInfo(manifest.files[0].path).absolutePath();
    for (const QString &ttx : QDir(day).entryList({QStringLiteral("*.ttx")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(day + QLatin1Char('/') + ttx));
    for (const recgen::FileInfo &file : manifest.files)
        ASSERT_TRUE(QFileInfo::exists(file.idxPath)) << file.idxPath.toStdString();

    OCDlgAviConvertor dialog;
    dialog.show();
    dialog.slotFillFileList(day, {});
    ASSERT_EQ(child<QTreeWidget>(&dialog, "trFileList")->topLevelItemCount(), 2);
    dialog.slotSelectAllClicked();
    child<QPushButton>(&dialog, "pbAviConvert")->click();
    ASSERT_TRUE(finished(dialog)) << rowText(dialog).toStdString();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(rowText(dialog, i).toStdString(), "Convert Success");
    for (const recgen::FileInfo &file : manifest.files)
        EXPECT_EQ(aviFrames(conversionOutputPath(file.path)), file.videoUnits) << file.path.toStdString();
}

// ---- property check: the recording changes at random while it converts.

namespace {

struct ChangeCase {
    quint32 seed = 0;
    Change change = Change::None;
    int fps = 10;
    int seconds = 10;
    bool hevc = false;
    bool sound = false;
    double triggerAt = 0.3; // of the video units: where the reader meets the change
    double cutAt = 0.5;     // a cut: where the file ends then
    int awayReads = 3;      // storage away: failed reads before it comes back

    std::string describe() const
    {
        std::ostringstream s;
        s << "seed " << seed << ": " << changeName(change) << ", " << seconds << " s at " << fps << " fps, "
          << (hevc ? "HEVC" : "H.264") << (sound ? " with sound" : "") << ", at " << triggerAt;
        if (change == Change::Cut)
            s << ", cut at " << cutAt;
        return s.str();
    }
};

ChangeCase makeCase(quint32 seed)
{
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % quint32(n)); };
    ChangeCase c;
    c.seed = seed;
    const Change changes[] = {Change::None,           Change::Cut,     Change::Grown,      Change::ReplacedInPlace,
                              Change::ReplacedByRename, Change::Removed, Change::StorageAway};
    c.change = changes[pick(7)];
    const int rates[] = {10, 12, 15, 25};
    c.fps = rates[pick(4)];
    c.seconds = 6 + pick(10);
    c.hevc = pick(3) == 0;
    c.sound = pick(2) == 0;
    c.triggerAt = 0.05 + 0.8 * (pick(1000) / 1000.0);
    c.cutAt = c.triggerAt + (0.95 - c.triggerAt) * (pick(1000) / 1000.0);
    c.awayReads = 1 + pick(5);
    return c;
}

} // namespace

// Each case converts a generated recording while one thing happens to it
// when the reader first comes to a random place: nothing, cut (at or after
// that place), grown by the next recording's units, written over in place
// or replaced by a rename with another recording, removed, or its storage
// away and back. The row's word must be what happened: success with every
// picture when the AVI holds the recording, else ended early with the
// change's reason; a storage outage is told on the row while it lasts.
// CONVERTER_CHANGES_SEED and CONVERTER_CHANGES_COUNT run other or more cases.
TEST_F(ConverterEnds, RandomChangesDuringAConversionAreToldAsTheyHappened)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    quint32 base = 7400;
    int count = 24;
    if (const char *s = std::getenv("CONVERTER_CHANGES_SEED"))
        base = quint32(std::strtoul(s, nullptr, 10));
    if (const char *n = std::getenv("CONVERTER_CHANGES_COUNT"))
        count = std::atoi(n);
    // Seeds that failed once (storage away at the recording's first read:
    // the row said it tried again over a conversion that was over; 30303
    // only when the window ran between the reader's two reports).
    std::vector<quint32> seeds{200041, 200093, 30303};
    for (int k = 0; k < count; ++k)
        seeds.push_back(base + quint32(k));
    QMap<QString, int> seen;
    int failures = 0;
    for (const quint32 seed : seeds) {
        const ChangeCase c = makeCase(seed);
        SCOPED_TRACE(c.describe());
        const int failedBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const QString dir = folder(QStringLiteral("random%1").arg(c.seed));
        ASSERT_TRUE(QDir().mkpath(dir));
        recgen::FileSpec spec = fileSpec(0, c.seconds, c.fps);
        spec.video.codec = c.hevc ? recgen::VideoCodec::HEVC : recgen::VideoCodec::H264;
        spec.audio.codec = c.sound ? recgen::AudioCodec::ALaw : recgen::AudioCodec::None;
        recgen::Manifest manifest;
        QString error;
        const QString path = dir + QStringLiteral("/CH01_20240131_120000.ssf");
        ASSERT_TRUE(recgen::writeRecording(path, spec, manifest, &error)) << error.toStdString();
        const recgen::FileInfo file = manifest.files[0];
        ASSERT_TRUE(writeAll(dir + QStringLiteral("/CH01_20240131_120000.ttx"), recgen::timeTableBytes(file, spec)));
        // Another recording: the next one of the channel (grown), or
        // another channel's (replaced).
        recgen::FileSpec otherSpec = c.change == Change::Grown ? spec : fileSpec(2, c.seconds, c.fps);
        if (c.change == Change::Grown)
            otherSpec.startTime = QTime(12, 0, 0).addSecs(c.seconds);
        const QString otherPath = folder(QStringLiteral("other%1.ssf").arg(c.seed));
        ASSERT_TRUE(recgen::writeRecording(otherPath, otherSpec, manifest, &error)) << error.toStdString();
        const recgen::FileInfo other = manifest.files[1];

        const std::vector<const recgen::UnitInfo *> units = manifest.videoUnitsOf(file);
        int triggerUnit = std::clamp(int(c.triggerAt * units.size()), 1, int(units.size()) - 2);
        // Not a key frame: the table's check reads their heads when the file opens.
        if (units[size_t(triggerUnit)]->key)
            ++triggerUnit;
        const int cutUnit = std::clamp(int(c.cutAt * units.size()), triggerUnit, int(units.size()) - 1);
        auto storage = std::make_shared<Storage>();
        storage->only = QFileInfo(path).fileName();
        storage->trigger = units[size_t(triggerUnit)]->offset;
        std::atomic<bool> changed{false};
        storage->onTrigger = [&] {
            switch (c.change) {
            case Change::None: break;
            case Change::Cut:
                QFile(path).resize(units[size_t(cutUnit)]->offset + units[size_t(cutUnit)]->length / 3);
                break;
            case Change::Grown:
                writeAll(path, readAll(otherPath).mid(int(other.dataOffset)), QIODevice::Append);
                break;
            case Change::ReplacedInPlace: writeAll(path, readAll(otherPath), QIODevice::ReadWrite); break;
            case Change::ReplacedByRename: {
                const QString copy = path + QStringLiteral(".new");
                QFile::copy(otherPath, copy);
                ::rename(copy.toLocal8Bit().constData(), path.toLocal8Bit().constData());
                break;
            }
            case Change::Removed: QFile::remove(path); break;
            case Change::StorageAway: storage->down = true; break;
            }
            changed = true;
        };

        OCDlgAviConvertor dialog;
        dialog.show();
        readThrough(dialog, storage);
        start(dialog, dir);
        auto *button = child<QPushButton>(&dialog, "pbAviConvert");
        bool toldAway = false;
        if (c.change == Change::StorageAway) {
            // Told while it lasts; a recording that cannot be opened at all
            // ends its conversion (nothing to wait for).
            const QString away = QStringLiteral("%1 cannot be read: trying again").arg(QFileInfo(path).fileName());
            ASSERT_TRUE(waitFor([&] { return rowText(dialog) == away || !button->isChecked(); }))
                << rowText(dialog).toStdString();
            toldAway = rowText(dialog) == away;
            ASSERT_TRUE(waitFor([&] { return storage->failedReads.load() >= c.awayReads || !button->isChecked(); }));
            storage->down = false;
        }
        ASSERT_TRUE(finished(dialog)) << rowText(dialog).toStdString();
        const QString row = rowText(dialog);
        const QStringList lines = row.split(QLatin1Char('\n'));
        const int frames = aviFrames(conversionOutputPath(path));
        const bool whole = frames == file.videoUnits;
        ++seen[QStringLiteral("%1: %2").arg(QLatin1String(changeName(c.change)), lines.value(0))];

        // The checker: the word against what happened.
        const QMap<Change, QString> reasons{
            {Change::Cut, QStringLiteral("The recording was cut short.")},
            {Change::ReplacedInPlace, QStringLiteral("The recording was replaced while it played.")},
            {Change::ReplacedByRename, QStringLiteral("The recording was replaced while it played.")},
            {Change::Removed, QStringLiteral("The recording was removed.")},
        };
        const QMap<Change, QString> failedFor{
            {Change::Cut, QStringLiteral("The recording was cut short.")},
            {Change::ReplacedInPlace, QStringLiteral("The recording was replaced while it played.")},
            {Change::ReplacedByRename, QStringLiteral("The recording was replaced while it played.")},
            {Change::Removed, QStringLiteral("The recording was removed.")},
            {Change::StorageAway, QStringLiteral("The recording cannot be read.")},
        };
        EXPECT_TRUE(changed.load() || c.change == Change::None) << "the reader never came to the change";
        if (lines.value(0) == QLatin1String("Convert Success")) {
            // Success: the file holds the recording as it was opened.
            EXPECT_TRUE(whole) << frames << " of " << file.videoUnits << " pictures";
        } else if (lines.value(0) == QLatin1String("Convert ended early")) {
            EXPECT_TRUE(reasons.contains(c.change)) << row.toStdString();
            EXPECT_EQ(lines.value(1).toStdString(), reasons.value(c.change).toStdString());
            EXPECT_GT(frames, 0);
            EXPECT_LE(frames, file.videoUnits);
            if (c.change == Change::Cut) {
                EXPECT_LE(frames, cutUnit + 1);
            }
        } else if (lines.value(0) == QLatin1String("Convert Failed")) {
            // Before a picture was converted: the reason and the recording.
            EXPECT_TRUE(failedFor.contains(c.change)) << row.toStdString();
            EXPECT_EQ(lines.value(1).toStdString(), failedFor.value(c.change).toStdString());
            EXPECT_EQ(QFileInfo(lines.value(2)).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
            EXPECT_EQ(frames, -1) << "a file was left";
            // Storage away: only when the recording could not be opened
            // (its first read), which ends the conversion at once.
            if (c.change == Change::StorageAway) {
                EXPECT_LE(storage->firedAt.load(), file.dataOffset);
                EXPECT_FALSE(toldAway) << "the row said it was trying again";
            }
        } else {
            ADD_FAILURE() << "row: " << row.toStdString();
        }
        // What cannot leave the file whole must say so.
        if (c.change == Change::Cut || c.change == Change::ReplacedInPlace) {
            EXPECT_NE(lines.value(0).toStdString(), "Convert Success");
        }
        if (c.change == Change::None || c.change == Change::Grown || (c.change == Change::StorageAway && toldAway)) {
            EXPECT_EQ(row.toStdString(), "Convert Success");
        }
        const int failedAfter = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        if (failedAfter != failedBefore)
            ++failures;
        QDir(dir).removeRecursively();
    }
    QStringList tally;
    for (auto it = seen.begin(); it != seen.end(); ++it)
        tally << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    std::cout << "[ changes  ] " << seeds.size() << " cases (seed " << base << " on, and the kept ones), " << failures
              << " with a failed check: " << tally.join(QStringLiteral("; ")).toStdString() << std::endl;
}

} // namespace converter_ends_test

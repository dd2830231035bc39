// An export from a tile to a target that cannot take the whole file, in the
// real window: the export stops, the user reads why and where in a message,
// the tile's Recording mark goes, no unfinished file stays behind, and the
// next press of the record button starts a new export that is kept.
//
// The target fills up for real: a small tmpfs where the test may mount one
// (root), else a file-size limit on this process, which the kernel enforces
// on the writer as a file system that holds no more.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

#include "Configuration.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCMsgBox.h"
#include "OCScreenBottomMenu.h"
#include "OPlayer.h"
#include "PlayerRun.h"
#include "TestSupport.h"

namespace full_target_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 30, 0));
// Less than the AVI of a few seconds of 640 x 360 at 25 pictures a second.
constexpr int kTargetBytes = 1024 * 1024;

QString shownMessage(OPlayer *window)
{
    for (OCMsgBox *box : window->findChildren<OCMsgBox *>())
        if (box->isVisible())
            return box->messageText();
    return QString();
}

// The target: a tmpfs of kTargetBytes when this process may mount one,
// otherwise a limit on the size of every file this process writes.
class SmallTarget
{
public:
    explicit SmallTarget(const QString &folder) : folder(folder)
    {
        QDir().mkpath(folder);
        mounted = ::geteuid() == 0
                  && testsupport::runProcess(QStringLiteral("mount"),
                                             {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1").arg(kTargetBytes), QStringLiteral("tmpfs"),
                                              folder})
                             .exitCode
                         == 0;
    }
    ~SmallTarget()
    {
        release();
        if (mounted)
            testsupport::runProcess(QStringLiteral("umount"), {folder});
    }
    // From now on writes past the target's room fail.
    void fill()
    {
        if (mounted || limited)
            return;
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = kTargetBytes;
        limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // Writes of any size again (the file-size limit only; a tmpfs stays small).
    void release()
    {
        if (!limited)
            return;
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        limited = false;
    }
    bool mounted = false;

private:
    QString folder;
    bool limited = false;
    rlimit old{};
    void (*oldHandler)(int) = SIG_DFL;
};

class FullTarget : public PlayerRun
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
    }

    void openOneChannel()
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = 1;
        spec.filesPerChannel = 1;
        spec.ttxVersion = -1;
        spec.base.startDate = kStart.date();
        spec.base.startTime = kStart.time();
        spec.base.video.width = 640;
        spec.base.video.height = 360;
        spec.base.video.fps = 25;
        spec.base.video.gop = 25;
        spec.base.durationMs = 120 * 1000;
        QString error;
        m_folder.path = m_work.path() + QStringLiteral("/rec");
        ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("full_target")));
        ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
        ASSERT_TRUE(waitFor([&] { return rowCount() == 1 && listingDone(); }, 30000)) << rowCount();
        ASSERT_NO_FATAL_FAILURE(openRow(m_folder.manifest.files.front().path, true));
        const bool pictured = waitFor([&] {
            int date = 0, time = 0;
            for (IDPWidget *shown : page()->widgets())
                if (shown->getSite(0) && shown->getFrameDateAndTime(date, time, 0) && date > 0)
                    return true;
            return false;
        }, 20000);
        screenshot(QStringLiteral("00_opened"));
        ASSERT_TRUE(pictured) << page()->widgets().size() << " tiles";
        ASSERT_TRUE(waitFor([&] { return page()->getSelectedSiteKind() == 2 && ui()->pbPBFW->isEnabled(); }, 15000));
    }

    // The record button of the tile's playback bar, shown by hovering over
    // the tile's lower half.
    void pressRecord(IDPWidget *tile)
    {
        auto *tileWidget = dynamic_cast<NDWidget *>(tile);
        ASSERT_NE(tileWidget, nullptr);
        QMouseEvent hover(QEvent::MouseMove, QPointF(tileWidget->width() / 2, tileWidget->height() * 3 / 4),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tileWidget, &hover);
        auto *record = tileWidget->findChild<QPushButton *>(QStringLiteral("pbSubExportVideo"));
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(waitFor([&] { return record->isVisible(); }, 5000)) << "no playback bar on the tile";
        QTest::mouseClick(record, Qt::LeftButton);
    }

    // What the screen shows: the window and the message box over it.
    void screenshotOfScreen(const QString &step)
    {
        screenshot(step);
        QApplication::processEvents();
        QScreen *screen = window()->windowHandle() ? window()->windowHandle()->screen() : QGuiApplication::primaryScreen();
        QImage shot = screen ? screen->grabWindow(0).toImage() : QImage();
        if (shot.isNull())
            return;
        // Without a window manager the screen holds what the windows drew.
        const QString folder = testsupport::binaryDir() + QStringLiteral("/screenshots/acceptance");
        QDir().mkpath(folder);
        shot.save(folder + QStringLiteral("/full_target_") + step + QStringLiteral("_screen.png"));
    }

    GeneratedFolder m_folder;
};

} // namespace

TEST_F(FullTarget, AnExportThatFillsTheTargetStopsAndSaysWhyAndWhere)
{
    const QString target = m_work.path() + QStringLiteral("/full");
    SmallTarget small(target);
    ASSERT_NO_FATAL_FAILURE(openOneChannel());
    g_configuration.capturepath = target;
    // The record button records the page's current tile: a click makes the
    // recording's tile current.
    IDPWidget *tile = nullptr;
    for (IDPWidget *shown : page()->widgets())
        if (!tile && shown->getSite(0))
            tile = shown;
    ASSERT_NE(tile, nullptr);
    auto *tileWidget = dynamic_cast<QWidget *>(tile);
    ASSERT_NE(tileWidget, nullptr);
    QTest::mouseClick(tileWidget, Qt::LeftButton, {}, tileWidget->rect().center());
    ASSERT_TRUE(waitFor([&] { return page()->currentWidget() == tile; }, 5000));
    ISite *site = tile->getSite(0);
    const int channel = tile->getChannel(0);

    small.fill();
    ASSERT_NO_FATAL_FAILURE(pressRecord(tile));
    EXPECT_TRUE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec));
    EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Rec), QStringLiteral("Recording"));
    screenshot(QStringLiteral("01_recording"));

    // The target fills within seconds: the export stops by itself and says so.
    const bool told = waitFor([&] { return !shownMessage(window()).isEmpty(); }, 60000);
    small.release();
    ASSERT_TRUE(told) << "no message; exporting: " << site->isExporting(channel);
    const QString message = shownMessage(window());
    const QString why = small.mounted ? QStringLiteral("The disk is full.")
                                      : QStringLiteral("The file is larger than the disk allows.");
    EXPECT_TRUE(message.startsWith(QStringLiteral("Avi export failed\n") + why)) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(target) + QLatin1Char('/'))) << message.toStdString();
    EXPECT_FALSE(site->isExporting(channel));
    EXPECT_FALSE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec)) << "the tile still claims to record";
    screenshotOfScreen(QStringLiteral("02_target_full"));
    // The unfinished file is removed (the README says so): nothing that
    // looks like an export, nor its temporary name.
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty()) << QDir(target).entryList(QDir::Files).join(' ').toStdString();
    // Told once, not again at the next press.
    EXPECT_EQ(site->takeExportFailure(channel), 0);

    // The user picks another folder: the next press starts a new export and
    // the one after stops it with a kept, whole file.
    const QString other = m_work.path() + QStringLiteral("/other");
    g_configuration.capturepath = other;
    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    ASSERT_NO_FATAL_FAILURE(pressRecord(tile));
    EXPECT_TRUE(site->isExporting(channel));
    EXPECT_TRUE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec));
    const QDateTime from = pictureTime();
    EXPECT_TRUE(waitFor([&] { return pictureTime() >= from.addSecs(2); }, 20000));
    ASSERT_NO_FATAL_FAILURE(pressRecord(tile));
    EXPECT_FALSE(site->isExporting(channel));
    EXPECT_FALSE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].at(1).toString(), QStringLiteral("Avi export success"));
    const QStringList kept = QDir(other).entryList({QStringLiteral("*.avi")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << QDir(other).entryList(QDir::Files).join(' ').toStdString();
    if (testsupport::haveProgram(QStringLiteral("ffmpeg"))) {
        const auto run = testsupport::runProcess(QStringLiteral("ffmpeg"),
                                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-xerror"),
                                                  QStringLiteral("-i"), other + QLatin1Char('/') + kept.first(),
                                                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    }
    screenshotOfScreen(QStringLiteral("03_kept_elsewhere"));
    closeThroughDialog();
}

} // namespace full_target_acceptance_test

// "Multi" on a folder whose channels hold data at different times, right
// after the program starts, in the real window: every channel of the folder
// opens into the page, those without data at the time say so, and the
// timeline's bars end where the last picture's time ends. Screenshots of
// each step, in Japanese and Italian at 890x830.

#include <QApplication>
#include <QDir>
#include <QParallelAnimationGroup>
#include <QTest>

#include <cmath>

#include "Configuration.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "OCDisplayFrame.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "OPlayer.h"
#include "PlayerRun.h"
#include "SiteInfo.h"
#include "SpanFolder.h"

namespace multi_open_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

const QDateTime kDay(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC);
constexpr int kFps = 10;

QDateTime at(int h, int m, int s) { return kDay.addSecs(h * 3600 + m * 60 + s); }

// CAM 01 10:00:45-10:03:20; CAM 02 three files of 10 s; CAM 03
// 10:02:30-10:02:50; CAM 04 09:59:30-10:00:10.
QVector<SpanFile> mixedSpans()
{
    return {{0, at(10, 0, 45), 155000}, {1, at(10, 1, 0), 10000},  {1, at(10, 1, 20), 10000},
            {1, at(10, 1, 40), 10000},  {2, at(10, 2, 30), 20000}, {3, at(9, 59, 30), 40000}};
}

struct Language {
    const char *code;
    int setting;
};
void PrintTo(const Language &language, std::ostream *out) { *out << language.code; }

class MultiOpen : public PlayerRun, public ::testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
        g_configuration.language = GetParam().setting;
        ASSERT_TRUE(g_configuration.save());
    }

    // What each tile of the page is and says, for a failure's message.
    QString tilesSeen() const
    {
        QStringList seen;
        for (IDPWidget *tile : page()->widgets()) {
            ISite *site = tile->getSite(0);
            const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
            seen << QStringLiteral("CAM %1 \"%2\" mask %3")
                        .arg(tile->getChannel(0) + 1)
                        .arg(tile->getBottomText(0))
                        .arg(info ? QString::number(info->channelMask, 16) : QStringLiteral("-"));
        }
        return seen.join(QStringLiteral("; "));
    }
};

} // namespace

TEST_P(MultiOpen, RightAfterAStartEveryChannelOpensAndTheBarsEndAtTheLastPicture)
{
    GeneratedFolder folder;
    QString error;
    ASSERT_TRUE(writeSpanFolder(m_work.path() + QStringLiteral("/mixed"), mixedSpans(), kFps, 160, 120, folder, &error))
        << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("multi_open_%1").arg(QLatin1String(GetParam().code))));
    window()->resize(890, 830);
    ASSERT_TRUE(waitFor([&] { return window()->size() == QSize(890, 830); }, 10000)) << window()->width();
    if (!window()->slotBottomBarVisible())
        QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == folder.manifest.files.size() && listingDone(); }, 30000))
        << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(folder.manifest.files.front().path, true));

    // Every channel has its tile, on the site of the recording's folder.
    const QString noData = translationOf(QLatin1String(GetParam().code), QStringLiteral("No Data"));
    ASSERT_FALSE(noData.isEmpty());
    const bool opened = waitFor([&] {
        const QList<IDPWidget *> tiles = page()->widgets();
        if (tiles.size() != 4)
            return false;
        QSet<int> channels;
        for (IDPWidget *tile : tiles) {
            ISite *site = tile->getSite(0);
            if (!site || !site->getSiteInfo() || !(site->getSiteInfo()->channelMask >> tile->getChannel(0) & 1))
                return false;
            channels << tile->getChannel(0);
            // CAM 01 plays; the others have nothing at 10:00:45 and say so.
            const bool playing = tile->getChannel(0) == 0;
            if (playing ? !showsAPicture(tile) : tile->getBottomText(0) != noData)
                return false;
        }
        return channels == QSet<int>{0, 1, 2, 3};
    }, 20000);
    screenshot(QStringLiteral("opened"));
    ASSERT_TRUE(opened) << tilesSeen().toStdString();

    // The timeline shows CAM 01's recording: its bar begins at the first
    // picture and ends where the last picture's time ends, 10:03:20.0 (the
    // last at 10:03:19.9, ten a second), to the pixel, looked at up close.
    OCTimeTableGraphicsView *view = ui()->timetableView;
    const PictureSpan data = pictureSpan(folder.manifest, 0, kFps);
    ASSERT_EQ(data.end, at(10, 3, 20));
    QDateTime first, last;
    ASSERT_TRUE(waitFor([&] { return view->recordSpan(first, last) && first <= data.first; }, 10000));
    EXPECT_EQ(first, data.first) << first.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(last, data.end) << last.toString(Qt::ISODateWithMs).toStdString();
    const struct {
        const char *name;
        QDateTime t;
        bool end;
    } edges[] = {{"start", data.first, false}, {"end", data.end, true}};
    for (const auto &edge : edges) {
        SCOPED_TRACE(edge.name);
        view->showRange(edge.t.addSecs(-20), edge.t.addSecs(20), false);
        for (QParallelAnimationGroup *group : {view->groupA(), view->groupB()})
            if (group && group->state() == QAbstractAnimation::Running)
                group->setCurrentTime(group->totalDuration());
        QApplication::processEvents();
        // Where the time lies: between the columns of its second and the next.
        const QDateTime second = QDateTime::fromSecsSinceEpoch(edge.t.toSecsSinceEpoch(), Qt::UTC);
        QPoint a(0, 0), b(0, 0);
        ASSERT_TRUE(view->timeToX(second, a) && view->timeToX(second.addSecs(1), b));
        const double x = a.x() + (b.x() - a.x()) * double(second.msecsTo(edge.t)) / 1000.0;
        double nearest = 1e9;
        for (const TIMETABLE_RECORD *run : view->records(false)) {
            const QPointF corner = edge.end ? run->bar.topRight() : run->bar.topLeft();
            const double shown = view->viewportTransform().map(corner).x();
            if (std::abs(shown - x) < std::abs(nearest - x))
                nearest = shown;
        }
        screenshot(QStringLiteral("timeline_%1").arg(QLatin1String(edge.name)));
        // Columns are whole pixels and the scroll rounds: from half a pixel
        // before to a pixel and a half after.
        EXPECT_TRUE(nearest >= x - 0.5 && nearest <= x + 1.5) << "the bar's " << edge.name << " is drawn at " << nearest
                                              << ", the data's at " << x << " ("
                                              << double(b.x() - a.x()) << " px a second)";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MultiOpen, ::testing::Values(Language{"ja", 4}, Language{"it", 3}),
                         [](const ::testing::TestParamInfo<Language> &info) { return std::string(info.param.code); });

} // namespace multi_open_acceptance_test

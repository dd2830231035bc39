#include <gtest/gtest.h>

#include "OplayerResources.h"
#include "ResourceFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

namespace pictures_test {

namespace {

// Pixels a viewer would see (alpha at least half).
int visiblePixels(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            count += qAlpha(row[x]) >= 128 ? 1 : 0;
    }
    return count;
}

QHash<QString, ResourceEntry> shippedByPath()
{
    QHash<QString, ResourceEntry> byPath;
    for (const ResourceEntry &entry : resourcetest::resourceList().entries) {
        if (entry.isShipped())
            byPath.insert(entry.path, entry);
    }
    return byPath;
}

class Pictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resourcetest::resourceList().error.isEmpty());
        resourcetest::initResources();
    }
};

} // namespace

TEST_F(Pictures, EveryListedPictureLoadsAtItsSizeWithSomethingDrawn)
{
    for (const ResourceEntry &entry : resourcetest::pictures()) {
        SCOPED_TRACE(qPrintable(entry.path));
        const QImage image(entry.path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), entry.size);
        const int area = entry.size.width() * entry.size.height();
        EXPECT_GE(visiblePixels(image), qMax(4, area / 50));
    }
}

TEST_F(Pictures, EveryShaderIsCompiledIn)
{
    int shaders = 0;
    for (const ResourceEntry &entry : resourcetest::resourceList().entries) {
        if (!entry.isCompiled() || entry.isPicture() || !entry.isShipped())
            continue;
        SCOPED_TRACE(qPrintable(entry.path));
        QFile file(entry.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("void main()") || entry.path.endsWith(QLatin1String("_proj.frag")));
        ++shaders;
    }
    EXPECT_EQ(shaders, 5);
}

// A size in the name (_16, _128, blank_720, with _2x doubling it) is the width.
TEST_F(Pictures, SizesFollowTheirNames)
{
    static const QRegularExpression sized(QStringLiteral("_(\\d+)x?(_2x)?\\.png$"));
    static const QRegularExpression doubled(QStringLiteral("_2x\\.png$"));
    const QHash<QString, ResourceEntry> byPath = shippedByPath();
    int checked = 0;
    for (const ResourceEntry &entry : resourcetest::pictures()) {
        SCOPED_TRACE(qPrintable(entry.path));
        const QRegularExpressionMatch m = sized.match(entry.path);
        const int named = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (named >= 8) {
            EXPECT_EQ(entry.size.width(), m.captured(2).isEmpty() ? named : 2 * named);
            ++checked;
        }
        if (doubled.match(entry.path).hasMatch()) {
            QString single = entry.path;
            single.replace(QLatin1String("/images_2x/"), QLatin1String("/images/"));
            single.remove(doubled).append(QLatin1String(".png"));
            if (byPath.contains(single)) {
                EXPECT_EQ(entry.size, byPath.value(single).size * 2) << qPrintable(single);
            }
        }
    }
    EXPECT_GT(checked, 100);
}

// Nothing is compiled in that the list does not name (a misspelt output).
TEST_F(Pictures, EveryCompiledFileIsListed)
{
    const QHash<QString, ResourceEntry> byPath = shippedByPath();
    int files = 0;
    for (const char *root : {":/ORVA", ":/OEVENT", ":/SHADERS"}) {
        QDirIterator it(QString::fromLatin1(root), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            EXPECT_TRUE(byPath.contains(path)) << qPrintable(path);
            ++files;
        }
    }
    int compiled = 0;
    for (const ResourceEntry &entry : byPath) {
        if (entry.isCompiled())
            ++compiled;
    }
    EXPECT_EQ(files, compiled);
}

TEST_F(Pictures, AbsentPathsStayEmpty)
{
    int absent = 0;
    for (const ResourceEntry &entry : resourcetest::resourceList().entries) {
        if (!entry.absent)
            continue;
        SCOPED_TRACE(qPrintable(entry.path));
        ++absent;
        if (entry.path.endsWith(QLatin1Char('/')))
            EXPECT_FALSE(QDir(entry.path).exists());
        else
            EXPECT_TRUE(QImage(entry.path).isNull());
    }
    EXPECT_GE(absent, 2);
}

// A skin or edition variant, a highlighted or pressed look must not be a copy
// of the plain picture, or the state change would not show.
TEST_F(Pictures, VariantsAndStatesLookDifferent)
{
    static const QRegularExpression variant(QStringLiteral("/images/(gray|light|felo_s|zv|pavixton|yul)/"));
    const QHash<QString, ResourceEntry> byPath = shippedByPath();
    struct Pair {
        QString a;
        QString b;
    };
    QVector<Pair> pairs;
    for (const ResourceEntry &entry : resourcetest::pictures()) {
        QString root = entry.path;
        root.replace(variant, QStringLiteral("/images/"));
        if (root != entry.path && byPath.contains(root))
            pairs.append({entry.path, root});
        for (const auto &states : {qMakePair(QStringLiteral("_p"), QStringLiteral("_nor")),
                                   qMakePair(QStringLiteral("_press"), QStringLiteral("_p"))}) {
            QString plain = entry.path;
            plain.replace(states.first + QLatin1Char('_'), states.second + QLatin1Char('_'));
            if (plain != entry.path && byPath.contains(plain))
                pairs.append({entry.path, plain});
        }
        if (entry.path.contains(QLatin1String("/ptz/ptz_")) && entry.path.endsWith(QLatin1String("_p.png"))) {
            QString plain = entry.path;
            plain.replace(QLatin1String("_p.png"), QLatin1String(".png"));
            pairs.append({entry.path, plain});
        }
    }
    EXPECT_GT(pairs.size(), 100);
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(qPrintable(pair.a + QLatin1String(" vs ") + pair.b));
        const QImage a(pair.a);
        const QImage b(pair.b);
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        if (a.size() == b.size()) {
            EXPECT_NE(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

// Every resource path written out in the program's sources (not the tests')
// is in the list, so a new name cannot slip in without a picture (paths
// assembled at run time, with %1 or a folder prefix, are checked where they
// are built; those of a style sheet with a build-time @FIELD@, in the built
// sheets).
TEST_F(Pictures, EveryPathTheSourcesNameIsListed)
{
    // A path ends at a quote, a bracket, a space, a semicolon or, in a form file, a tag.
    static const QRegularExpression resourcePath(QStringLiteral(":/(?:ORVA|OEVENT|SHADERS)/[^\"'()\\s;<>]+\\.(?:png|vert|frag)"));
    QSet<QString> listed;
    QStringList absentFolders;
    for (const ResourceEntry &entry : resourcetest::resourceList().entries) {
        listed.insert(entry.path);
        if (entry.absent && entry.path.endsWith(QLatin1Char('/')))
            absentFolders.append(entry.path);
    }
    const QDir source(testsupport::sourceDir());
    int named = 0;
    QDirIterator it(source.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui"),
                                    QStringLiteral("*.css"), QStringLiteral("*.css.in")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        // Tests may name a missing picture on purpose.
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/")))
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto matches = resourcePath.globalMatch(text);
        while (matches.hasNext()) {
            const QString path = matches.next().captured(0);
            if (path.contains(QLatin1Char('%')) || path.contains(QLatin1Char('@')) || path.endsWith(QLatin1Char('/')))
                continue;
            const bool inAbsentFolder = std::any_of(absentFolders.begin(), absentFolders.end(),
                                                    [&](const QString &folder) { return path.startsWith(folder); });
            EXPECT_TRUE(listed.contains(path) || inAbsentFolder) << qPrintable(relative + QLatin1String(": ") + path);
            ++named;
        }
    }
    EXPECT_GT(named, 0); // the style sheets name at least one
}

TEST_F(Pictures, RegisteringTwiceChangesNothing)
{
    oplayerInitResources();
    oplayerInitResources();
    EXPECT_EQ(QImage(QStringLiteral(":/ORVA/images/btn_play/bt_play_nor_32.png")).size(), QSize(32, 32));
}

// Each PTZ direction picture points where its name says: more of its ink
// lies on that side of the centre (the arrow head is wider than its shaft).
TEST_F(Pictures, PadArrowsPointTheirWay)
{
    struct Direction {
        const char *name;
        qreal dx;
        qreal dy;
    };
    const Direction directions[] = {
        {"up", 0, -1},   {"right_up", 1, -1},  {"right", 1, 0}, {"right_down", 1, 1},
        {"down", 0, 1},  {"left_down", -1, 1}, {"left", -1, 0}, {"left_up", -1, -1},
    };
    for (const char *folder : {":/ORVA/images/ptz/ptz_%1.png", ":/ORVA/images/felo_s/ptz/ptz_%1_p.png",
                               ":/ORVA/images_2x/ptz/ptz_%1_press_2x.png"}) {
        for (const Direction &d : directions) {
            const QString path = QString::fromLatin1(folder).arg(QLatin1String(d.name));
            SCOPED_TRACE(qPrintable(path));
            const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(image.isNull());
            const QPointF centre(image.width() / 2.0, image.height() / 2.0);
            qreal ahead = 0;
            qreal behind = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const qreal along = (x + 0.5 - centre.x()) * d.dx + (y + 0.5 - centre.y()) * d.dy;
                    const int alpha = qAlpha(image.pixel(x, y));
                    (along > 0 ? ahead : behind) += along == 0 ? 0 : alpha;
                }
            }
            EXPECT_GT(ahead, behind * 1.1);
        }
    }
}

namespace {

// Pixels a viewer sees as drawn (alpha at least half), whatever their colour.
QVector<bool> shapeOf(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QVector<bool> shape;
    shape.reserve(argb.width() * argb.height());
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            shape.append(qAlpha(argb.pixel(x, y)) >= 128);
    return shape;
}

} // namespace

// Buttons side by side that do different things must not be told apart by
// colour alone (the playback bar's Capture and Recording were both a camera):
// every two of a row differ in at least a tenth of their drawn pixels.
TEST_F(Pictures, ButtonsOfDifferentMeaningsHaveDifferentShapes)
{
    const QStringList rows[] = {
        // The tile's playback bar, left to right.
        {QStringLiteral(":/ORVA/images/zv/btn_play/bt_rewind10s_nor_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/bt_rewind_nor_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/bt_backframe_nor_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/bt_play_nor_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/bt_pause_nor_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/bt_forwordframe_nor_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/bt_fast_nor_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/bt_fast10s_nor_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/bt_zoom_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/ic_camera_gray_128.png"),
         QStringLiteral(":/ORVA/images/zv/btn_play/ic_camera_nor_128.png")},
        // The tile's top bar menu.
        {QStringLiteral(":/ORVA/images_2x/screenmenu/bt_vod_ptz_nor_16_2x.png"),
         QStringLiteral(":/ORVA/images_2x/screenmenu/bt_vod_zoom_nor_16_2x.png"),
         QStringLiteral(":/ORVA/images_2x/screenmenu/bt_vod_capt_nor_16_2x.png"),
         QStringLiteral(":/ORVA/images_2x/screenmenu/bt_vod_print_nor_16_2x.png"),
         QStringLiteral(":/ORVA/images_2x/screenmenu/bt_info_nor_16_2x.png"),
         QStringLiteral(":/ORVA/images_2x/screenmenu/bt_analysis_nor_16_2x.png"),
         QStringLiteral(":/ORVA/images_2x/screenmenu/bt_vod_close_nor_16_2x.png")},
    };
    for (const QStringList &row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            for (int j = i + 1; j < row.size(); ++j) {
                SCOPED_TRACE(qPrintable(row[i] + QLatin1String(" vs ") + row[j]));
                const QImage a(row[i]);
                const QImage b(row[j]);
                ASSERT_FALSE(a.isNull());
                ASSERT_EQ(a.size(), b.size());
                const QVector<bool> shapeA = shapeOf(a);
                const QVector<bool> shapeB = shapeOf(b);
                int differing = 0;
                int drawn = 0;
                for (int k = 0; k < shapeA.size(); ++k) {
                    differing += shapeA[k] != shapeB[k];
                    drawn += shapeA[k] || shapeB[k];
                }
                EXPECT_GE(differing * 10, drawn) << differing << " of " << drawn;
            }
        }
    }
}

} // namespace pictures_test

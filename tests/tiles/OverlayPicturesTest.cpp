// Where the overlays take their pictures from, and that every picture they
// name is built in at the size its name gives (checked once the generated
// pictures are linked in).

#include "OverlayPictures.h"
#include "OverlayTestSupport.h"

#include "Configuration.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace overlay_pictures_test {

using overlaytest::OverlayTest;

namespace {

// An empty subclass gives these tests their own suite name and still runs OverlayTest's SetUp and
// TearDown, which put back the edition, skin and icon size the tests overwrite.
class OverlayPictures : public OverlayTest
{
};

// Picture folders of the information panel and the PTZ pad, by the rule.
QStringList skinFolders(const QString &relative)
{
    // The suffix goes in before the last four characters, so the name must end in a three-letter
    // extension with its dot: "btn_check_p.png" has 15 characters, the insertion is at 11, and the
    // result is "btn_check_p_2x.png".
    QString doubled = relative;
    doubled.insert(doubled.size() - 4, QLatin1String("_2x"));
    // One path for each folder that FolderFollowsEditionThenSkinThenIconSize expects. Just the
    // images_2x entry uses the doubled name; the skin folders keep the plain one.
    return {QStringLiteral(":/ORVA/images/") + relative,
            QStringLiteral(":/ORVA/images/felo_s/") + relative,
            QStringLiteral(":/ORVA/images/gray/") + relative,
            QStringLiteral(":/ORVA/images/light/") + relative,
            QStringLiteral(":/ORVA/images_2x/") + doubled};
}

// Every picture the overlays name that some setting reaches.
QStringList namedPictures()
{
    QStringList paths;
    for (const char *name : {"bt_rewind10s_nor_128", "bt_rewind_nor_128", "bt_backframe_nor_128",
                             "bt_play_nor_128", "bt_pause_nor_128", "bt_forwordframe_nor_128",
                             "bt_fast_nor_128", "bt_fast10s_nor_128", "bt_zoom_128",
                             "ic_camera_gray_128", "ic_camera_nor_128"})
        paths << QStringLiteral(":/ORVA/images/zv/btn_play/%1.png").arg(QLatin1String(name));
    // These are listed twice, at single and at double size, because both variants have to be built
    // in.
    for (const char *name : {"bt_vod_ptz_nor_16", "bt_vod_zoom_nor_16", "bt_vod_capt_nor_16",
                             "bt_vod_print_nor_16", "bt_info_nor_16"})
        paths << QStringLiteral(":/ORVA/images/screenmenu/%1.png").arg(QLatin1String(name))
              << QStringLiteral(":/ORVA/images_2x/screenmenu/%1_2x.png").arg(QLatin1String(name));
    for (const char *name : {"bt_vod_ptz_nor_16", "bt_vod_zoom_nor_16", "bt_vod_print_nor_16",
                             "bt_vod_capt_nor_16", "arrow_down", "bt_vod_close_nor_16"})
        paths << QStringLiteral(":/ORVA/images/%1.png").arg(QLatin1String(name));
    paths << QStringLiteral(":/ORVA/images_2x/arrow_down_2x.png")
          << QStringLiteral(":/ORVA/images_2x/screenmenu/bt_vod_close_nor_16_2x.png");
    for (const char *relative : {"screenmenu/bt_vod_close_p_16.png", "btn_play/bt_play_p_32.png",
                                 "btn_check_p.png"})
        paths << skinFolders(QLatin1String(relative));
    paths << QStringLiteral(":/ORVA/images/status/icon_device_alarm_16x.png")
          << QStringLiteral(":/ORVA/images/status/icon_device_alarm_off_16x.png")
          << QStringLiteral(":/ORVA/images/arrow.png")
          << QStringLiteral(":/ORVA/images/button_white/btn_detail_white.png");
    // Ten bases, three suffixes and five folders give 150 paths. The empty suffix stands for the
    // plain picture, such as ptz_up.png.
    for (const char *base : {"up", "right_up", "right", "right_down", "down", "left_down", "left",
                             "left_up", "zoom_in", "zoom_out"})
        for (const char *suffix : {"", "_p", "_press"})
            paths << skinFolders(QStringLiteral("ptz/ptz_%1%2.png").arg(QLatin1String(base), QLatin1String(suffix)));
    // A path that two of the groups above both name is checked once.
    paths.removeDuplicates();
    return paths;
}

// Side in pixels that a picture's name gives ("_16", "_16x", "_128"; "_2x"
// doubles it), or 0 when the name gives none.
int sideFromName(const QString &path)
{
    // The pattern is anchored at the end of the path, so digits earlier in the name, as in
    // "bt_rewind10s_nor_128.png", do not count. Being static, it is compiled on the first call and
    // then reused.
    static const QRegularExpression size(QStringLiteral("_(\\d+)x?(_2x)?\\.png$"));
    const QRegularExpressionMatch match = size.match(path);
    // "_2x" alone only marks a double-size picture; it names no size.
    if (!match.hasMatch() || match.captured(0) == QLatin1String("_2x.png"))
        return 0;
    // "_16x.png" gives 16 and "_16_2x.png" gives 16 * 2 = 32. "arrow_down_2x.png" has already left
    // with 0; without that exit its 2 would be taken for a side of two pixels.
    return match.captured(1).toInt() * (match.captured(2).isEmpty() ? 1 : 2);
}

} // namespace

TEST_F(OverlayPictures, FolderFollowsEditionThenSkinThenIconSize)
{
    struct Case {
        int edition, skin, iconsize;
        const char *expected;
    };
    // The rows set the settings against each other. Edition 210 with skin 2 and icon size 1 still
    // gives felo_s, so the edition wins; skin 2 with icon size 1 gives gray at single size, so the
    // skin beats the icon size. Skin 4 falls back to the plain folder, and edition 100 leaves the
    // choice to the skin.
    const Case cases[] = {
        {0, 0, 0, ":/ORVA/images/ptz/ptz_up_p.png"},
        {0, 0, 1, ":/ORVA/images_2x/ptz/ptz_up_p_2x.png"},
        {0, 1, 1, ":/ORVA/images/light/ptz/ptz_up_p.png"},
        {0, 3, 0, ":/ORVA/images/light/ptz/ptz_up_p.png"},
        {0, 2, 1, ":/ORVA/images/gray/ptz/ptz_up_p.png"},
        {0, 4, 0, ":/ORVA/images/ptz/ptz_up_p.png"},
        {210, 2, 1, ":/ORVA/images/felo_s/ptz/ptz_up_p.png"}, // "zv_fel_s(pro)"
        {215, 0, 0, ":/ORVA/images/felo_s/ptz/ptz_up_p.png"},
        {100, 2, 0, ":/ORVA/images/gray/ptz/ptz_up_p.png"},
    };
    for (const Case &c : cases) {
        // All three settings are written for each row, so no row depends on what the one before it
        // left behind.
        g_configuration.editionCode = c.edition;
        g_configuration.skin = c.skin;
        g_configuration.iconsize = c.iconsize;
        EXPECT_EQ(overlayPicturePath(QStringLiteral("ptz/ptz_up_p.png")), QLatin1String(c.expected))
            << c.edition << " " << c.skin << " " << c.iconsize;
    }
    // A second picture, without a subfolder, shows that the suffix goes into the file name and not
    // into a fixed ptz path.
    g_configuration.editionCode = 0;
    g_configuration.skin = 0;
    g_configuration.iconsize = 1;
    EXPECT_EQ(overlayPicturePath(QStringLiteral("btn_check_p.png")), QStringLiteral(":/ORVA/images_2x/btn_check_p_2x.png"));
}

TEST_F(OverlayPictures, MissingPictureGivesANullIcon)
{
    // This holds with or without the generated pictures, so it needs no skip.
    EXPECT_TRUE(overlayIcon(QStringLiteral(":/ORVA/images/no_such_picture_16.png")).isNull());
}

TEST_F(OverlayPictures, EveryNamedPictureIsBuiltInAtItsSize)
{
    if (!overlaytest::resourcesLinked())
        GTEST_SKIP() << "generated pictures not linked into this build";
    for (const QString &path : namedPictures()) {
        // A missing or unreadable picture ends the test at once, since its size would mean
        // nothing.
        ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << qPrintable(path);
        // A side of 0 means the name promises no size, so for such a picture it is enough that it
        // exists and loads. For bt_info_nor_16_2x.png the image must be 32 x 32.
        if (const int side = sideFromName(path)) {
            EXPECT_EQ(image.size(), QSize(side, side)) << qPrintable(path);
        }
    }
}

} // namespace overlay_pictures_test

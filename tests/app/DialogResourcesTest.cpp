// Every picture the dialogs name exists in the generated resources, at the
// size the dialogs lay it out for.

#include <gtest/gtest.h>

#include <QImage>
#include <QSize>

#include "DialogTestSupport.h"

namespace dialog_resources_test {

TEST(DialogPictures, EveryNamedPictureLoadsAtItsSize)
{
    if (!dialogtest::picturesAvailable())
        GTEST_SKIP() << "the generated pictures are not part of this build";
    // An empty size: any size will do (icons scaled by their buttons, logos
    // in rich text). The tamoro pictures are left out: no edition is tamoro.
    const struct {
        const char *path;
        QSize size;
    } pictures[] = {
        {":/ORVA/images/button_white/event_use/btn_close_white.png", {}},
        {":/ORVA/images/button_white/event_use/btn_apply_white.png", {}},
        {":/ORVA/images/button_white/btn_masking_white.png", {}},
        {":/ORVA/images/bt_path.png", {}},
        {":/ORVA/images/img_loading.png", {410, 130}},
        {":/ORVA/images/top_close_nor_24.png", {24, 24}},
        {":/ORVA/images/ORVA_splash_nologo.png", {640, 400}},
        {":/ORVA/images/splash_nologo.png", {640, 400}},
        {":/ORVA/images/ORVA_splash.png", {640, 400}},
        {":/ORVA/images/pavixton/splash.png", {640, 400}},
        {":/ORVA/images/felo_s/splash.png", {640, 400}},
        {":/ORVA/images/zv/splash.png", {640, 400}},
        {":/ORVA/images/yul/splash.png", {640, 400}},
        {":/ORVA/images/orva_logo_text.png", {161, 172}},
        {":/ORVA/images/pavixton/logo_text.png", {161, 172}},
        {":/ORVA/images/felo_s/logo_text.png", {161, 172}},
        {":/ORVA/images/zv/logo_text.png", {161, 172}},
        {":/ORVA/images/yul/logo_text.png", {161, 172}},
        {":/ORVA/images/logo.png", {}},
        {":/ORVA/images/felo_s/logo_text_white.png", {}},
        {":/ORVA/images/zv/logo_text_white.png", {}},
        {":/ORVA/images/orva_logo_64.png", {64, 64}},
        {":/ORVA/images/felo_s/felo_s_logo_64.png", {64, 64}},
        {":/ORVA/images/zv/y8_logo_64.png", {64, 64}},
        {":/ORVA/images/yul/yul_logo_64.png", {64, 64}},
    };
    for (const auto &picture : pictures) {
        const QImage image(QLatin1String(picture.path));
        EXPECT_FALSE(image.isNull()) << picture.path;
        if (picture.size.isValid()) {
            EXPECT_EQ(image.size(), picture.size) << picture.path;
        }
    }
}

} // namespace dialog_resources_test

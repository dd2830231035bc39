// Which tile a page gets for the high-spec setting: OpenGL tiles on a real
// GPU, painter tiles where OpenGL draws on the CPU.

#include "GLTestSupport.h"
#include "TileKind.h"

#include <gtest/gtest.h>

TEST(TileKind, SoftwareRenderersAreKnownByTheirNames)
{
    // The Radeon row carries "LLVM" just as the llvmpipe row does, so matching on that word alone
    // would fail here. An empty name counts as not software.
    const struct {
        const char *renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tilekind::isSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

TEST(TileKind, HighSpecGetsPainterTilesOnASoftwareRendererUnlessTheStandInIsOff)
{
    REQUIRE_GL();
    const QByteArray renderer = tilekind::rendererName();
    ASSERT_FALSE(renderer.isEmpty()) << "a context exists, so its renderer has a name";
    const bool software = tilekind::isSoftwareRenderer(renderer);
    EXPECT_EQ(tilekind::pageTileType(false), IDPWidget::ND_WIDGET);
    // The expected type follows the renderer of the machine running the test, so one run checks
    // only one of the two outcomes.
    EXPECT_EQ(tilekind::pageTileType(true), software ? IDPWidget::ND_WIDGET : IDPWidget::OPGL_WIDGET) << renderer.constData();
    tilekind::setSoftwareStandIn(false);
    EXPECT_EQ(tilekind::pageTileType(true), IDPWidget::OPGL_WIDGET);
    EXPECT_EQ(tilekind::pageTileType(false), IDPWidget::ND_WIDGET);
    // The switch is shared state, so it is turned back on for later tests. The checks since it was
    // turned off are EXPECTs, which let a failing run still get here.
    tilekind::setSoftwareStandIn(true);
}

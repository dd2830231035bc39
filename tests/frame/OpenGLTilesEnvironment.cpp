// With OPLAYER_TEST_OPENGL_TILES=1 (ctest's "opengl." copies of the page
// tests, label gl) the pages make OpenGL tiles, as a high-spec installation
// does. OpenGL needs a display: without one the copies stay on painter tiles
// and say so, or fail when CI is set.

#include "Configuration.h"
#include "OPGLWidget.h"
#include "TileKind.h"

#include <QCoreApplication>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include <cstdio>

namespace open_gltiles_environment {

namespace {

bool openGLTilesWanted()
{
    return qEnvironmentVariableIntValue("OPLAYER_TEST_OPENGL_TILES") == 1;
}

// Before the application object: the platform and the tiles' surface format.
const bool openGLTilesReady = [] {
    if (!openGLTilesWanted() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QSurfaceFormat::setDefaultFormat(OPGLWidget::surfaceFormat());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    return true;
}();

class OpenGLTiles : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (openGLTilesReady) {
            g_configuration.specHigh = true;
            // OpenGL tiles also where the renderer is a software one.
            tilekind::setSoftwareStandIn(false);
            return;
        }
        if (!openGLTilesWanted())
            return;
        if (!qEnvironmentVariableIsEmpty("CI"))
            FAIL() << "OpenGL page tests need a display (run under xvfb-run)";
        std::fprintf(stderr, "No display: the page tests run on painter tiles.\n");
    }
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new OpenGLTiles);

} // namespace

} // namespace open_gltiles_environment

#include "TileKind.h"

#include "OPGLSurface.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <atomic>

namespace tilekind {

namespace {

std::atomic<bool> standIn{true};

QByteArray askRenderer()
{
    QOffscreenSurface surface;
    surface.setFormat(OPGLSurface::surfaceFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(OPGLSurface::surfaceFormat());
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return QByteArray();
    // Needs the context current, and the name is copied before the context is released.
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray result = name ? QByteArray(name) : QByteArray();
    context.doneCurrent();
    return result;
}

} // namespace

bool isSoftwareRenderer(const QByteArray &rendererName)
{
    const QByteArray name = rendererName.toLower();
    for (const char *software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (name.contains(software))
            return true;
    return false;
}

QByteArray rendererName()
{
    // Asked on the application's thread only: the answer holds for the run.
    if (!QGuiApplication::instance() || QThread::currentThread() != QGuiApplication::instance()->thread())
        return QByteArray();
    // Asked once: an empty name from a failed attempt is kept too.
    static const QByteArray name = askRenderer();
    return name;
}

IDPWidget::DISPLAY_TYPE pageTileType(bool highSpec)
{
    if (!highSpec)
        return IDPWidget::ND_WIDGET;
    // The switch is tested first, so turning it off avoids the renderer query. An empty name, as
    // on another thread, matches nothing and gives the OpenGL tile.
    if (standIn.load() && isSoftwareRenderer(rendererName()))
        return IDPWidget::ND_WIDGET;
    return IDPWidget::OPGL_WIDGET;
}

void setSoftwareStandIn(bool on)
{
    standIn.store(on);
}

bool softwareStandIn()
{
    return standIn.load();
}

} // namespace tilekind

#include "WidgetRender.h"

#include <QOpenGLWidget>
#include <QPainter>
#include <QWidget>

namespace {

bool holdsOpenGL(const QWidget *widget)
{
    return qobject_cast<const QOpenGLWidget *>(widget) != nullptr || widget->findChild<QOpenGLWidget *>() != nullptr;
}

} // namespace

// An OpenGL widget is drawn from its own frame buffer, grabbed here: grabbed
// inside QWidget::render (and so QWidget::grab), its painter is sent to the
// target and then covered by the grabbed picture, which loses what it paints
// over the picture (an OpenGL tile's bars and border).
void renderWidget(QPainter &painter, QWidget *widget, const QPoint &offset, bool root)
{
    if (auto *gl = qobject_cast<QOpenGLWidget *>(widget)) {
        const QImage frame = gl->grabFramebuffer();
        if (!frame.isNull())
            painter.drawImage(QRect(offset, gl->size()), frame);
        return;
    }
    // A child paints a background of its own only where it would on screen.
    const bool background =
        root || widget->autoFillBackground() || widget->testAttribute(Qt::WA_StyledBackground);
    const QWidget::RenderFlags own = background ? QWidget::DrawWindowBackground : QWidget::RenderFlags();
    if (!holdsOpenGL(widget)) {
        widget->render(&painter, offset, QRegion(), own | QWidget::DrawChildren);
        return;
    }
    widget->render(&painter, offset, QRegion(), own);
    // Children in their stacking order, lowest first.
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && child->isVisible())
            renderWidget(painter, child, offset + child->pos(), false);
    }
}

QImage renderedWidget(QWidget *widget)
{
    if (!widget || widget->width() <= 0 || widget->height() <= 0)
        return QImage();
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    renderWidget(painter, widget, QPoint(0, 0), true);
    painter.end();
    return image;
}

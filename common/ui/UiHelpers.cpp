#include "UiHelpers.h"

#include "ScreenRules.h"
#include "Configuration.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSpacerItem>

namespace {

// The window a question belongs to: the modal dialog that asks, else the
// active window, else the largest window shown (a window never activated
// where no window manager runs).
QWidget *askingWindow(const QWidget *box)
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != box)
        return modal;
    if (QWidget *active = QApplication::activeWindow(); active && active != box)
        return active;
    QWidget *largest = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == box || !top->isVisible() || top->windowType() == Qt::Popup
            || top->windowType() == Qt::ToolTip)
            continue;
        if (!largest || top->width() * top->height() > largest->width() * largest->height())
            largest = top;
    }
    return largest;
}

// Without a parent Qt centres the box on the screen, away from the window
// that asked; it stands centred over that window instead.
class CentredMessageBox : public QMessageBox
{
protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // sizes the box
        if (const QWidget *owner = askingWindow(this)) {
            const QRect area = owner->frameGeometry();
            const QSize size = frameGeometry().size();
            move(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
        }
    }
};

} // namespace

int showMessageBox(const QString &title, const QString &message, int kind)
{
    if (kind != MessageBoxInformation && kind != MessageBoxQuestion && kind != MessageBoxPlain)
        return 0;

    CentredMessageBox box;
    box.setWindowTitle(title);
    // QMessageBox::setWindowModality resets the window flags, so it goes first.
    if (kind == MessageBoxInformation)
        box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint
                       | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    box.setInformativeText(message);
    if (kind == MessageBoxQuestion) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    }
    box.setStyleSheet(g_configuration.styleSheet);

    // A spacer row below everything keeps short messages from a cramped box.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        auto *spacer = new QSpacerItem(320, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box.exec();
}

void setLabelImage(QLabel *label, const QString &path)
{
    if (!label)
        return;
    QImage image;
    if (image.load(path))
        label->setPixmap(QPixmap::fromImage(image, Qt::AutoColor));
    else
        label->setPixmap(QPixmap());
}

static QVector<QRect> screenRects(bool fullGeometry)
{
    QVector<QRect> rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects.append(fullGeometry ? screen->geometry() : screen->availableGeometry());
    return rects;
}

QRect screenRectOfWidget(QWidget *widget, bool fullGeometry)
{
    if (!widget)
        return QRect(0, 0, 0, 0);
    // Desktop coordinates also for child widgets, whose geometry() is
    // relative to their parent.
    const QRect geometry(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return screenRectForGeometry(geometry, screenRects(fullGeometry));
}

QRect screenRectOfPoint(const QPoint &point, bool fullGeometry)
{
    return screenRectForPoint(point, screenRects(fullGeometry));
}

bool isRectOnScreen(const QRect &rect)
{
    return isRectOnAnyScreen(rect, screenRects(false));
}

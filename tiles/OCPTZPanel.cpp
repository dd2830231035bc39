/*
 * Lays out eight direction buttons around two zoom buttons and turns their presses and releases
 * into signalPtzSignal. A direction number from 1 to 10 links it all: m_buttons and kDirections
 * are indexed by direction - 1, and directionOf turns a button back into its number. Pictures
 * follow the mouse through eventFilter, which also sets the hot region on entering an arrow
 * button; mouseMoveEvent tests the cursor against that region and leaves the answer in m_hot for
 * the filter's next picture.
 */
#include "OCPTZPanel.h"

#include "Configuration.h"
#include "OverlayPictures.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The button's object name, and the part of its picture's file name that picture() puts between
// "ptz_" and the suffix.
struct Direction {
    const char *button;
    const char *picture;
};

// By direction - 1.
const Direction kDirections[10] = {
    {"pbPtzUp", "up"},
    {"pbPtzRightUp", "right_up"},
    {"pbPtzRight", "right"},
    {"pbPtzRightDown", "right_down"},
    {"pbPtzDown", "down"},
    {"pbPtzLeftDown", "left_down"},
    {"pbPtzLeft", "left"},
    {"pbPtzLeftUp", "left_up"},
    {"pbPtzPanelZoomIn", "zoom_in"},
    {"pbPtzPanelZoomOut", "zoom_out"},
};

// Direction numbers, not array indexes: the zoom-in button is m_buttons[8]. The eight arrows run
// clockwise from 1 (up) to 8 (left up).
const int kZoomIn = 9;
const int kZoomOut = 10;

} // namespace

OCPTZPanel::OCPTZPanel(QWidget *tile)
    : QWidget(tile)
{
    setupUi();
    setStyleSheet(g_configuration.styleSheet);
    setMouseTracking(true);
    // Fixes both zoom buttons at 256 x 256, overriding the limits and the 128-pixel icon size from
    // setupUi. The arrow buttons are unaffected.
    if (g_configuration.iconsize == 1) {
        const struct { int direction; const char *path; } zooms[] = {
            {kZoomIn, ":/ORVA/images_2x/ptz/ptz_zoom_in_2x.png"},
            {kZoomOut, ":/ORVA/images_2x/ptz/ptz_zoom_out_2x.png"},
        };
        for (const auto &zoom : zooms) {
            QPushButton *b = m_buttons[zoom.direction - 1];
            b->setMinimumSize(256, 256);
            b->setMaximumSize(256, 256);
            b->setIconSize(QSize(256, 256));
            b->setIcon(overlayIcon(QLatin1String(zoom.path)));
        }
    }
    for (QPushButton *b : m_buttons) {
        // The filter handles just the pictures. Movement signals come from pressed and released;
        // Qt also emits released when the cursor is dragged off a held button, so the matching
        // `false` signal is sent then too.
        b->installEventFilter(this);
        connect(b, &QPushButton::pressed, this, &OCPTZPanel::slotPtzPressed);
        connect(b, &QPushButton::released, this, &OCPTZPanel::slotPtzReleased);
    }
}

void OCPTZPanel::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OCPTZPanel"));
    setWindowTitle(QStringLiteral("Form"));
    resize(585, 600);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(50, 50);
    setMouseTracking(true);

    // The arrow buttons get no icon here and are flat, so they show no picture until eventFilter
    // sets one. The zoom buttons receive theirs below.
    for (int d = 0; d < 10; ++d) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(kDirections[d].button));
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        b->setMouseTracking(true);
        b->setIconSize(QSize(128, 128));
        b->setFlat(true);
        m_buttons[d] = b;
    }
    QPushButton *zoomIn = m_buttons[kZoomIn - 1];
    QPushButton *zoomOut = m_buttons[kZoomOut - 1];
    zoomIn->setMaximumSize(1920, 1920);
    zoomOut->setMaximumSize(1920, 1920);
    zoomIn->setIcon(overlayIcon(QStringLiteral(":/ORVA/images/ptz/ptz_zoom_in.png")));
    zoomOut->setIcon(overlayIcon(QStringLiteral(":/ORVA/images/ptz/ptz_zoom_out.png")));

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *rows = new QVBoxLayout();
    rows->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->addLayout(rows);
    auto row = [&](const char *name, std::initializer_list<int> directions) {
        auto *layout = new QHBoxLayout();
        layout->setObjectName(QLatin1String(name));
        for (int d : directions)
            layout->addWidget(m_buttons[d - 1]);
        rows->addLayout(layout);
        return layout;
    };
    // The rows follow the compass: left up, up, right up; then left, the zoom column, right; then
    // left down, down, right down.
    row("horizontalLayout", {8, 1, 2});
    QHBoxLayout *middle = row("horizontalLayout_2", {7});
    auto *zoomColumn = new QVBoxLayout();
    zoomColumn->setObjectName(QStringLiteral("verticalLayout"));
    zoomColumn->addWidget(zoomIn);
    zoomColumn->addWidget(zoomOut);
    middle->addLayout(zoomColumn);
    middle->addWidget(m_buttons[3 - 1]);
    row("horizontalLayout_3", {6, 5, 4});
}

// Returns 0 for null or an unknown object, which callers take as "not one of ours". A slot called
// directly, with no sender, thus emits nothing.
int OCPTZPanel::directionOf(const QObject *button) const
{
    for (int d = 0; d < 10; ++d)
        if (button && m_buttons[d] == button)
            return d + 1;
    return 0;
}

QPushButton *OCPTZPanel::button(int direction) const
{
    return direction >= 1 && direction <= 10 ? m_buttons[direction - 1] : nullptr;
}

// A size of (0, 0) means "work it out": a sixth of the shorter side, rounded down. A 585 x 600
// panel gives 97. The result applies to the zoom buttons as well.
void OCPTZPanel::updateIconSize(QSize size)
{
    if (size == QSize(0, 0)) {
        const int side = qMin(width(), height()) / 6;
        size = QSize(side, side);
    }
    for (QPushButton *b : m_buttons)
        b->setIconSize(size);
}

void OCPTZPanel::slotPtzPressed()
{
    if (const int d = directionOf(sender()))
        emit signalPtzSignal(d, 1, true);
}

void OCPTZPanel::slotPtzReleased()
{
    if (const int d = directionOf(sender()))
        emit signalPtzSignal(d, 1, false);
}

// Direction 2 with "_p" gives "ptz/ptz_right_up_p.png". Icons are kept by this relative path, so
// hovering does not load them again. The direction must be 1 to 10, as it is not checked here.
QIcon OCPTZPanel::picture(int direction, const QString &suffix)
{
    const QString relative = QStringLiteral("ptz/ptz_%1%2.png")
                                 .arg(QLatin1String(kDirections[direction - 1].picture), suffix);
    auto it = m_pictures.constFind(relative);
    if (it == m_pictures.constEnd())
        it = m_pictures.insert(relative, overlayIcon(overlayPicturePath(relative)));
    return it.value();
}

// Keeps the outer half of a straight arrow's rectangle and the outer quarter of a diagonal one.
// For a 100 x 80 button at (0, 0), direction 8 gives x 0 to 50 and y 0 to 40, while direction 1
// gives x 0 to 100 and y 0 to 40. Other directions leave the previous region in place.
void OCPTZPanel::setHotRegion(int direction, const QRect &g)
{
    const int x = g.x(), y = g.y(), w = g.width(), h = g.height();
    int left = x, right = x + w, top = y, bottom = y + h;
    switch (direction) {
    case 1: bottom = y + h / 2; break;                      // up
    case 5: top = y + h / 2; break;                         // down
    case 7: right = x + w / 2; break;                       // left
    case 3: left = x + w / 2; break;                        // right
    case 8: right = x + w / 2; bottom = y + h / 2; break;   // left up
    case 2: left = x + w / 2; bottom = y + h / 2; break;    // right up
    case 6: right = x + w / 2; top = y + h / 2; break;      // left down
    case 4: left = x + w / 2; top = y + h / 2; break;       // right down
    default: return;
    }
    m_hotLeft = left;
    m_hotRight = right;
    m_hotTop = top;
    m_hotBottom = bottom;
}

bool OCPTZPanel::eventFilter(QObject *watched, QEvent *event)
{
    const int d = directionOf(watched);
    if (d == 0)
        return QWidget::eventFilter(watched, event);
    QPushButton *b = m_buttons[d - 1];
    const QEvent::Type type = event->type();
    if (d == kZoomIn || d == kZoomOut) {
        if (type == QEvent::Enter || type == QEvent::MouseButtonRelease)
            b->setIcon(picture(d, QStringLiteral("_p")));
        else if (type == QEvent::MouseButtonPress)
            b->setIcon(picture(d, QStringLiteral("_press")));
        else if (type == QEvent::Leave)
            b->setIcon(picture(d, QString()));
        // Returning false lets the button handle the event too; returning true would swallow the
        // press, and no signal would follow.
        return false;
    }
    // The rectangle is converted to panel coordinates because mouseMoveEvent compares it with
    // positions in the panel.
    if (type == QEvent::Enter)
        setHotRegion(d, QRect(b->mapTo(this, QPoint(0, 0)), b->size()));
    // The filter runs before the button and the panel see the event, so m_hot here is the result
    // of an earlier move. Outside the hot region the plain picture is used.
    if (type == QEvent::Enter || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)
        b->setIcon(picture(d, m_hot ? QStringLiteral("_p") : QString()));
    else if (type == QEvent::MouseButtonPress)
        b->setIcon(picture(d, QStringLiteral("_press")));
    else if (type == QEvent::Leave)
        b->setIcon(QIcon());
    return false;
}

void OCPTZPanel::mousePressEvent(QMouseEvent *event)
{
    // A press between the buttons stays here: it must not reach the tile.
    event->accept();
}

// Also receives moves made over a button: with no mouse button held, the button ignores the move
// and Qt passes it to the parent with the position converted. The region's edges count as inside.
void OCPTZPanel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    m_hot = p.x() >= m_hotLeft && p.x() <= m_hotRight && p.y() >= m_hotTop && p.y() <= m_hotBottom;
}

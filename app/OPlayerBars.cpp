// Maximise and restore of the frameless window, full layout mode and the
// sliding side bars.

#include "OPlayer.h"

#include "OCDisplayFrame.h"

#include <QApplication>
#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>

#include "Configuration.h"
#include "OCSizeGrip.h"

namespace {

// With `variant` true the icon comes from the chromeFolder() subfolder, otherwise from the images
// root. Callers must pass the flag that matches the picture, since one file name is looked up in
// only one of the two places.
QIcon barIcon(const char *name, bool variant)
{
    return QIcon(QStringLiteral(":/ORVA/images/") + (variant ? chromeFolder() : QString()) + QLatin1String(name));
}

// The screen under `pos` (else the last one): whole or its available area,
// exactly.
QRect screenRect(const QPoint &pos, bool full)
{
    // Screens are tried in order and the first whose full geometry holds `pos` wins. A point
    // outside them all falls back to the last screen, and with no screen at all the result is a
    // null QRect, which slotShowMaximize tests before using.
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *chosen = screens.isEmpty() ? nullptr : screens.last();
    for (QScreen *screen : screens) {
        if (screen->geometry().contains(pos)) {
            chosen = screen;
            break;
        }
    }
    if (!chosen)
        return QRect();
    return full ? chosen->geometry() : chosen->availableGeometry();
}

} // namespace

// The edition text picks the folders. Without "zv" both pictures come from the images root; with
// "zv" both come from zv/; with "zv" and "fel_s" the normal picture stays in zv/ while the hover
// one comes from felo_s/. Only the button changes here; the `maximized` flag is the caller's to
// keep.
void OPlayer::setMaximizeButton(bool isMaximized)
{
    const QString edition = g_configuration.editionString();
    const QString stem = isMaximized ? QStringLiteral("top_shorten") : QStringLiteral("top_expend");
    QString folder;
    QString hoverFolder;
    if (edition.contains(QLatin1String("zv"))) {
        folder = QStringLiteral("zv/");
        hoverFolder = edition.contains(QLatin1String("fel_s")) ? QStringLiteral("felo_s/") : folder;
    }
    const QString normal = QStringLiteral(":/ORVA/images/") + folder + stem + QStringLiteral("_nor_24.png");
    const QString hover = QStringLiteral(":/ORVA/images/") + hoverFolder + stem + QStringLiteral("_p_24.png");
    ui.pbMaximize->setIcon(QIcon(normal));
    ui.pbMaximize->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent; qproperty-icon: url();background-image: url(%1);"
                       "background-repeat: no-repeat;background-position: center;}"
                       "QPushButton:hover{background:transparent; background-image: url(%2);"
                       "background-repeat: no-repeat;background-position: center;}")
            .arg(normal, hover));
    ui.pbMaximize->setToolTip(isMaximized ? tr("Restore to previous size") : tr("Maximize"));
}

// A toggle: it restores when `maximized` is set and maximises otherwise, so callers that need a
// given state must test the flag first. The unnamed bool has no effect. QPoint(0, 0) means "no
// position given" and is replaced by a point on the window's top edge, 50 px in from the right, so
// the window's own screen is normally chosen.
void OPlayer::slotShowMaximize(QPoint _mousePos, bool)
{
    if (_mousePos == QPoint(0, 0))
        _mousePos = QPoint(geometry().right() - 50, geometry().top());
    const QRect r = screenRect(_mousePos, ui.pbLayoutFull->isChecked());
    if (maximized) {
        if (ui.wgTopBar->isHidden())
            ui.wgTopBar->show();
        maximized = false;
        setMaximizeButton(false);
        setGeometry(savedGeometry);
    } else {
        if (ui.pbLayoutFull->isChecked())
            ui.wgTopBar->hide();
        maximized = true;
        setMaximizeButton(true);
        // Must be read before setGeometry below, or the rectangle to restore would be the
        // maximised one.
        savedGeometry = geometry();
        if (r.isValid())
            setGeometry(r);
    }
}

void OPlayer::slotShowMaximize(QPoint _mousePos) { slotShowMaximize(_mousePos, false); }
void OPlayer::slotShowMaximize() { slotShowMaximize(QPoint(0, 0), false); }

// Runs once a resize has settled: it squares `maximized` with the geometry the window really has,
// renews the grips, stores the state and places the chrome.
void OPlayer::slotResizeEndTimer()
{
    resizeEndTimer.stop();
    if (maximized) {
        const QRect r = screenRect(QPoint(geometry().right() - 50, geometry().top()), ui.pbLayoutFull->isChecked());
        if (geometry() == r) {
            setMaximizeButton(true);
            // A maximised window with no earlier size gets a centred one of half the width and
            // height: a 1920x1080 screen at 0,0 gives 480,270 with 960x540. Without it a restore
            // would apply an empty rectangle.
            if (savedGeometry.isNull()) {
                const QRect g = geometry();
                savedGeometry = QRect(g.x() + g.width() / 4, g.y() + g.height() / 4, g.width() / 2, g.height() / 2);
            }
        } else {
            // The user resized the maximised window by a grip.
            maximized = false;
            setMaximizeButton(false);
            savedGeometry = geometry();
        }
    }
    const struct {
        QWidget *grip;
        Qt::CursorShape shape;
    } grips[] = {{gripTop, Qt::SizeVerCursor},         {gripLeft, Qt::SizeHorCursor},
                 {gripRight, Qt::SizeHorCursor},       {gripBottom, Qt::SizeVerCursor},
                 {gripBottomLeft, Qt::SizeBDiagCursor}, {gripBottomRight, Qt::SizeFDiagCursor}};
    // Raising keeps the grips above sibling widgets, which would otherwise take their mouse
    // events. Grips that are null are skipped.
    for (const auto &g : grips) {
        if (g.grip) {
            g.grip->setCursor(g.shape);
            g.grip->raise();
        }
    }
    // Loading comes before the two assignments so that it can't overwrite them. preOrvaRect takes
    // the current geometry, which while maximised is the screen rectangle and not savedGeometry.
    g_configuration.load();
    g_configuration.orvaFullscreen = maximized;
    g_configuration.preOrvaRect = geometry();
    g_configuration.save();
    placeChrome();
}

void OPlayer::slotLayoutFullMode(bool _checked)
{
    const QPoint corner(geometry().right() - 50, geometry().top());
    if (_checked) {
        fullScreenTimer.start(5000);
        // The snapshot is taken only once per stay in full mode. A second call with true would
        // otherwise record the flags cleared just below, and the bars would not come back on
        // leaving.
        if (!barsBeforeFull.saved)
            barsBeforeFull = {true, leftBarShown, rightBarShown, bottomBarShown};
        // Only the flags change at this point; placeChrome runs when resizeEndTimer, started at
        // the end, fires. The PTZ bar, calendar and file tree are not in the snapshot, so they
        // stay closed after full mode.
        leftBarShown = rightBarShown = ptzBarShown = bottomBarShown = calendarShown = fileTreeShown = false;
        ui.pbShowHideLeftBar->setIcon(barIcon("hidden_bt_left_p.png", true));
        ui.pbShowHideRightBar->setIcon(barIcon("rignt_menu_hid.png", true));
        if (!maximized)
            slotShowMaximize(corner, true);
    } else {
        restoreFullModeCursor();
        if (maximized)
            slotShowMaximize(corner, true);
        // slotShowMaximize shows the top bar only when it restores. If slotResizeEndTimer had
        // already cleared `maximized`, that call is skipped and the bar would stay hidden.
        if (ui.wgTopBar->isHidden())
            ui.wgTopBar->show();
        restoreBarsBeforeFull();
    }
    // In full mode the page's tiles fill it, 2 px apart, whatever their pictures' shape.
    if (currentFrame)
        currentFrame->setLayoutFullMode(_checked);
    resizeEndTimer.start(1000);
}

void OPlayer::restoreBarsBeforeFull()
{
    if (!barsBeforeFull.saved)
        return;
    // Cleared first, so that a repeated call does nothing and the next entry to full mode takes a
    // fresh snapshot.
    barsBeforeFull.saved = false;
    leftBarShown = barsBeforeFull.left;
    rightBarShown = barsBeforeFull.right;
    bottomBarShown = barsBeforeFull.bottom;
    // The icons the bars' own buttons give each state.
    ui.pbShowHideLeftBar->setIcon(leftBarShown ? barIcon("hidden_bt_left_nor.png", false)
                                               : barIcon("hidden_bt_left_p.png", true));
    ui.pbShowHideRightBar->setIcon(rightBarShown ? barIcon("rignt_menu_hid.png", true)
                                                 : barIcon("rignt_menu.png", false));
    // Full mode leaves this button's icon alone, unlike the left and right ones, so a bar that was
    // hidden before needs no icon change.
    if (bottomBarShown)
        ui.pbShowHideBottomBar->setIcon(barIcon("hidden_bt_bottom_nor.png", false));
    placeChrome();
}

void OPlayer::slotFullScreenTimer()
{
    fullScreenTimer.stop();
    // Tested again because full mode may have ended during the five seconds since the timer was
    // started.
    if (maximized && ui.pbLayoutFull->isChecked())
        setFullModeCursor(true);
}

void OPlayer::relayoutCurrentPage()
{
    // The page keeps its tiles clear of the bars the window now shows.
    if (currentFrame && !currentFrame->isGridPanning())
        currentFrame->relayoutWidgets(nullptr, QEasingCurve::OutCubic);
}

// Whether to show or hide is read from the bar's actual position, not from leftBarShown, so a call
// in mid-slide goes by where the bar is at that moment. `_auto` asks for the page to be laid out
// again as well.
void OPlayer::slotShowHideLeftbar(bool _auto)
{
    const bool hidden = ui.wgLeftBar->x() < 0;
    ui.pbShowHideLeftBar->setIcon(hidden ? barIcon("hidden_bt_left_nor.png", false)
                                         : barIcon("hidden_bt_left_p.png", true));
    // The left bar ends above the bottom bar, and above wgGoto too while the calendar is open. In
    // a 1080 px window with a 40 px top bar and a 100 px bottom bar it gets 1080 - 100 - 40 - 2 =
    // 938 px.
    int reserve = 0;
    if (bottomBarShown) {
        reserve = ui.wgBottomBar->height();
        if (calendarShown)
            reserve += ui.wgGoto->height();
    }
    const int height = this->height() - reserve - ui.wgTopBar->height() - 2;
    QRect target;
    if (hidden) {
        leftBarShown = true;
        target = QRect(0, ui.wgLeftBar->y(), ui.wgLeftBar->width(), height);
    } else {
        leftBarShown = false;
        // A strip as wide as the button stays in view, so the bar can be called back: a 250 px bar
        // with a 20 px button goes to x = -230. The negative x is also what marks it as hidden for
        // the next call.
        target = QRect(ui.pbShowHideLeftBar->width() - ui.wgLeftBar->width(), ui.wgTopBar->geometry().bottom() + 1,
                       ui.wgLeftBar->width(), height);
    }
    auto *animation = new QPropertyAnimation(ui.wgLeftBar, "geometry", this);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::OutBack);
    animation->setStartValue(ui.wgLeftBar->geometry());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    if (_auto)
        relayoutCurrentPage();
}

void OPlayer::slotShowHideLeftbar() { slotShowHideLeftbar(true); }

void OPlayer::slotShowHideRightbar(bool _auto)
{
    // Hidden means that the right edge lies beyond the window. At a width of 1920, a 250 px bar
    // with a 20 px button rests at x = 1900 when hidden (2150 > 1920) and at 1670 when shown
    // (exactly 1920, so not hidden).
    const bool hidden = ui.wgRightBar->x() + ui.wgRightBar->width() > width();
    ui.pbShowHideRightBar->setIcon(hidden ? barIcon("rignt_menu_hid.png", true) : barIcon("rignt_menu.png", false));
    rightBarShown = hidden;
    const int x = hidden ? width() - ui.wgRightBar->width() : width() - ui.pbShowHideRightBar->width();
    auto *animation = new QPropertyAnimation(ui.wgRightBar, "pos", this);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::OutBack);
    animation->setStartValue(ui.wgRightBar->pos());
    animation->setEndValue(QPoint(x, ui.wgRightBar->y()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    if (_auto)
        relayoutCurrentPage();
}

void OPlayer::slotShowHideRightbar() { slotShowHideRightbar(true); }

// The bar, the left bar's height and, when hiding, the button move together in one group. It ends
// with its longest member, 1000 ms when hiding, and then deletes itself and its animations.
void OPlayer::slotShowHideBottombar(bool _auto)
{
    const bool hidden = height() < ui.wgBottomBar->y() + ui.wgBottomBar->height();
    auto *group = new QParallelAnimationGroup(this);
    auto *bar = new QPropertyAnimation(ui.wgBottomBar, "pos", group);
    bar->setDuration(400);
    bar->setEasingCurve(QEasingCurve::OutBack);
    bar->setStartValue(ui.wgBottomBar->pos());
    group->addAnimation(bar);
    const int topHeight = ui.wgTopBar->height();
    // Only the height is animated; the left bar keeps its position and width, taking up or giving
    // back the room of the bottom bar.
    auto stretchLeftBar = [&](int height) {
        auto *left = new QPropertyAnimation(ui.wgLeftBar, "geometry", group);
        left->setDuration(500);
        left->setEasingCurve(QEasingCurve::OutCubic);
        left->setStartValue(ui.wgLeftBar->geometry());
        QRect target = ui.wgLeftBar->geometry();
        target.setHeight(height);
        left->setEndValue(target);
        group->addAnimation(left);
    };
    if (!hidden) {
        bottomBarShown = false;
        bar->setEndValue(QPoint(ui.wgBottomBar->x(), height() - ui.pbShowHideBottomBar->height()));
        if (leftBarShown)
            stretchLeftBar(height() - topHeight - 2);
        auto *button = new QPropertyAnimation(ui.pbShowHideBottomBar, "geometry", group);
        const QRect rect = ui.pbShowHideBottomBar->geometry();
        button->setDuration(1000);
        // The button grows upwards from its own bottom edge: starting at zero height on
        // rect.bottom(), it ends at its present geometry.
        button->setStartValue(QRect(rect.x(), rect.bottom(), rect.width(), 0));
        button->setEndValue(rect);
        group->addAnimation(button);
        ui.pbShowHideBottomBar->show();
        ui.pbShowHideBottomBar->setIcon(barIcon("hidden_bt_bottom_p.png", true));
        // wgGoto goes with the bar, and the calendar and file tree flags are cleared. Showing the
        // bar again does not reopen them.
        ui.wgGoto->hide();
        calendarShown = false;
        fileTreeShown = false;
    } else {
        // The pending timer is stopped so it can't fire during the slide, and
        // slotAfterFocusChanged runs at once, while bottomBarShown is still false.
        afterSelectionTimer.stop();
        slotAfterFocusChanged();
        bottomBarShown = true;
        bar->setEndValue(QPoint(ui.wgBottomBar->x(), height() - ui.wgBottomBar->height()));
        if (leftBarShown)
            stretchLeftBar(height() - ui.wgBottomBar->height() - topHeight - 2);
        ui.pbShowHideBottomBar->setIcon(barIcon("hidden_bt_bottom_nor.png", false));
    }
    group->start(QAbstractAnimation::DeleteWhenStopped);
    if (_auto)
        relayoutCurrentPage();
}

void OPlayer::slotShowHideBottombar() { slotShowHideBottombar(true); }

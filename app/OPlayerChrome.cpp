// The frameless window's chrome: floating bars, grips, window events and the
// run-time language switch.

#include "OPlayer.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTabBar>
#include <QTextCharFormat>
#include <QTranslator>

#include "Configuration.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"
#include "OCSizeGrip.h"
#include "StartupRules.h"
#include "UiHelpers.h"

// Variant folder of the chrome pictures: edition first, then the skin.
QString chromeFolder()
{
    // The edition is tested before the skin, so a "tamoro" or "fel_s" edition keeps its own
    // pictures whatever skin is set. The result is either empty or ends in a slash, which lets
    // callers put it straight between the image root and a file name: skin 2 gives
    // ":/ORVA/images/gray/tab_left_scroll_btn.png", skin 0 the same name without "gray/".
    const QString edition = g_configuration.editionString();
    if (edition.contains(QLatin1String("tamoro")))
        return QStringLiteral("tamoro/");
    if (edition.contains(QLatin1String("fel_s")))
        return QStringLiteral("felo_s/");
    if (g_configuration.skin == 2)
        return QStringLiteral("gray/");
    if (g_configuration.skin == 1 || g_configuration.skin == 3)
        return QStringLiteral("light/");
    return QString();
}

namespace {

// The order of the tests decides for editions that match more than one: "pavix" wins over the
// rest, and "fel_s" counts only together with "zv". The skin plays no part here, unlike in
// chromeFolder().
QString logoPicture()
{
    const QString edition = g_configuration.editionString();
    if (edition.contains(QLatin1String("pavix")))
        return QStringLiteral(":/ORVA/images/pavixton/logo.png");
    if (edition.contains(QLatin1String("zv")))
        return edition.contains(QLatin1String("fel_s")) ? QStringLiteral(":/ORVA/images/felo_s/logo.png")
                                                        : QStringLiteral(":/ORVA/images/zv/logo.png");
    if (edition.contains(QLatin1String("tamoro")))
        return QStringLiteral(":/ORVA/images/tamoro/logo.png");
    if (edition.contains(QLatin1String("yul")))
        return QStringLiteral(":/ORVA/images/yul/logo.png");
    return QStringLiteral(":/ORVA/images/logo.png");
}

QString collapsedBottomIcon()
{
    return QStringLiteral(":/ORVA/images/") + chromeFolder() + QStringLiteral("hidden_bt_bottom_p.png");
}

} // namespace

void OPlayer::applyLogo()
{
    setLabelImage(ui.labelLogo, logoPicture());
}

// Only the top bar and the page area go into the layout. The side bars, the bottom bar and the
// grips are placed by hand, so they do not follow the window by themselves and placeChrome() has
// to set them again at each resize.
void OPlayer::initWindowLayout()
{
    auto *column = new QVBoxLayout(ui.centralWidget);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui.wgTopBar);
    column->addWidget(ui.twDisplay);

    const int W = width();
    const int H = height();
    const int topHeight = ui.wgTopBar->height();
    const int topBottom = ui.wgTopBar->y() + topHeight;
    ui.wgLeftBar->setGeometry(0, topBottom, ui.wgLeftBar->width(), H - topHeight - 2);
    // Only the left 13 pixels of the right bar start inside the window. The offset of 64 below the
    // top bar is set here alone: placeChrome() reads the bar's y back and keeps it.
    ui.wgRightBar->setGeometry(W - 13, topBottom + 64, ui.wgRightBar->width(), H - topHeight);
    ui.wgBottomBar->setGeometry(0, H - ui.pbShowHideBottomBar->height(), W, ui.wgBottomBar->height());

    applyLogo();
    ui.pbCancelInxFile->setIcon(
        QIcon(QStringLiteral(":/ORVA/images/") + chromeFolder() + QStringLiteral("ic_top_end_nor_24.png")));

    // placeChrome() works from these flags, so they must agree with the geometry given above: left
    // bar open, right and bottom bars collapsed.
    leftBarShown = true;
    rightBarShown = ptzBarShown = bottomBarShown = thumbnailsShown = calendarShown = fileTreeShown = false;
    lastSiteKind = 4;

    ui.trDriveList->sortByColumn(0, Qt::AscendingOrder);
    ui.trFileList->sortByColumn(0, Qt::AscendingOrder);
    // Must be set before initDriveModels(), which sends currentFolder out for the file list and
    // expands it in the drive tree.
    currentFolder = indexFolder = g_configuration.fastpath;
    // Null tells initDriveModels() to create the model; later calls find it and reuse it.
    driveModel = nullptr;
    initDriveModels();

    auto *topGrip = new QSizeGrip(ui.widget_4);
    topGrip->setStyleSheet(
        QStringLiteral("QSizeGrip { background-color: rgba(0, 0, 255, 0);width:10px; height:32px;}"));
    // The cast is not checked at run time, so the layout of widget_4 has to stay a horizontal box
    // in the form.
    static_cast<QHBoxLayout *>(ui.widget_4->layout())->addWidget(topGrip, 0, Qt::AlignRight | Qt::AlignTop);

    // With alpha 0 the grips are invisible but still take the mouse; the colours themselves never
    // show.
    const QString clearGreen = QStringLiteral("QSizeGrip { background-color: rgba(0, 155, 100, 0);}");
    const QString clearRed = QStringLiteral("QSizeGrip { background-color: rgba(255, 0, 0, 0);}");
    // placeChrome() takes a non-null gripTop as the sign that all the grips exist. Nothing between
    // here and the last grip may therefore resize the window, or it would reach pointers that are
    // not set yet.
    gripTop = new OCSizeGrip(ui.centralWidget, 1);
    gripTop->setStyleSheet(clearGreen);
    gripTop->setGeometry(10, 0, W - 20, 4);
    gripTopLeft = new QSizeGrip(ui.centralWidget);
    gripTopLeft->setStyleSheet(clearRed);
    gripTopLeft->setGeometry(0, 0, 4, topHeight);
    gripRight = new OCSizeGrip(ui.centralWidget, 2);
    gripRight->setStyleSheet(clearRed);
    gripRight->setGeometry(W - 4, 40, 4, H - 60);
    gripLeft = new OCSizeGrip(ui.centralWidget, 2);
    gripLeft->setStyleSheet(clearRed);
    gripLeft->setGeometry(0, 40, 4, H - 60);
    gripBottom = new OCSizeGrip(ui.centralWidget, 1);
    gripBottom->setStyleSheet(clearGreen);
    gripBottom->setGeometry(50, H - 4, W - 100, 4);
    gripBottomLeft = new QSizeGrip(ui.centralWidget);
    gripBottomLeft->setStyleSheet(QStringLiteral("QSizeGrip { background-color: rgba(0, 255, 0, 0);}"));
    gripBottomLeft->setGeometry(0, H - 10, 50, 10);
    gripBottomRight = new QSizeGrip(ui.centralWidget);
    gripBottomRight->setStyleSheet(QStringLiteral("QSizeGrip { background-color: rgba(0, 0, 255, 0);}"));
    gripBottomRight->setGeometry(W - 50, H - 10, 50, 10);
}

// Can be called again: the model is kept, while the name filter is taken anew from the format box
// and the file list is requested again.
void OPlayer::initDriveModels()
{
    if (!driveModel)
        driveModel = new QFileSystemModel(this);
    driveModel->setRootPath(QString());
    // Without QDir::Files the tree holds folders only, and AllDirs exempts folder names from the
    // name filters, so "*.ssf" below does not empty the tree.
    driveModel->setFilter(QDir::AllDirs | QDir::NoDot | QDir::NoDotDot);
    QStringList filters;
    // Lower-cased because the comparison is case-sensitive. The three index formats share one
    // filter; for another format the list stays empty, which means no restriction by name.
    const QString format = ui.cbFileFormat->currentText().toLower();
    if (format.contains(QLatin1String("ttx")) || format.contains(QLatin1String("idx"))
        || format.contains(QLatin1String("ssf")))
        filters << QStringLiteral("*.ssf");
    driveModel->setNameFilters(filters);
    ui.trDriveList->setModel(driveModel);
    // Columns can be hidden only once the view has its model. Column 0, the name, is the one that
    // stays.
    for (int column = 1; column < driveModel->columnCount(); ++column)
        ui.trDriveList->hideColumn(column);

    emit signalFillFileList(currentFolder, filters);

    const QModelIndex current = driveModel->index(currentFolder);
    if (!currentFolder.isEmpty() && current.isValid())
        ui.trDriveList->expand(current);
    // Comes after the expansion of currentFolder, so that the streaming folder, if it is set and
    // exists, ends up as the visible and current row; currentFolder is only expanded.
    const QString streaming = QDir::cleanPath(g_configuration.streamingpath);
    const QModelIndex streamingIndex = driveModel->index(streaming);
    if (!g_configuration.streamingpath.isEmpty() && streamingIndex.isValid()) {
        ui.trDriveList->scrollTo(streamingIndex, QAbstractItemView::EnsureVisible);
        ui.trDriveList->expand(streamingIndex);
        ui.trDriveList->setCurrentIndex(streamingIndex);
    }

    ui.trDriveList->setAnimated(false);
    ui.trDriveList->setIndentation(20);
    ui.trDriveList->setSortingEnabled(true);
    ui.trDriveList->header()->setSectionResizeMode(QHeaderView::Interactive);
    ui.trDriveList->header()->setStretchLastSection(true);
    ui.trDriveList->setColumnWidth(0, 200);
    ui.trFileList->setColumnWidth(0, 150);
}

void OPlayer::applyTabStyle()
{
    // One arg() call fills both %1 places, since Qt replaces each occurrence of the
    // lowest-numbered marker.
    const QString folder = QStringLiteral(":/ORVA/images/") + chromeFolder();
    ui.tabbar->setStyleSheet(
        QStringLiteral("QTabBar::close-button{subcontrol-position:right;}"
                       "QTabBar QToolButton::left-arrow{image: url(%1tab_left_scroll_btn.png);}"
                       "QTabBar QToolButton::right-arrow{image: url(%1tab_right_scroll_btn.png);}")
            .arg(folder));
    ui.tabbar->tabBar()->setObjectName(QStringLiteral("DisplayPageTab"));
}

// Sets everything at once, without animation, from the window size and the shown flags. Sizes and
// some positions are read back from the widgets themselves, so a width the user dragged for the
// left bar survives a resize.
void OPlayer::placeChrome()
{
    if (!gripTop) // not built yet
        return;
    const int W = width();
    const int H = height();
    const int topHeight = ui.wgTopBar->height();

    if (leftBarShown) {
        // Height the left bar leaves free at the bottom. The panels count only while the bottom
        // bar is shown, and the calendar goes before the file tree. With H 800, a top bar of 40, a
        // bottom bar of 100 and a go-to panel of 200, the reserve is 300 and the bar gets 800 -
        // 300 - 40 - 2 = 458.
        int reserve = 0;
        if (bottomBarShown) {
            reserve = ui.wgBottomBar->height();
            if (calendarShown)
                reserve += ui.wgGoto->height();
            else if (fileTreeShown)
                reserve += ui.wgFileTree->height();
        }
        ui.wgLeftBar->setGeometry(0, ui.wgLeftBar->y(), ui.wgLeftBar->width(), H - reserve - topHeight - 2);
    } else {
        // Collapsed, the bar keeps its width and moves out to the left until just the button's
        // width remains: 300 wide with a button of 15 gives x = -285.
        ui.wgLeftBar->setGeometry(ui.pbShowHideLeftBar->width() - ui.wgLeftBar->width(),
                                  ui.wgTopBar->y() + topHeight, ui.wgLeftBar->width(), H - topHeight - 2);
    }

    // The right bar keeps its full width in both states; collapsed, it runs past the window's
    // right edge.
    const int rightX = rightBarShown ? W - ui.wgRightBar->width() : W - ui.pbShowHideRightBar->width();
    ui.wgRightBar->setGeometry(rightX, ui.wgRightBar->y(), ui.wgRightBar->width(), H - topHeight);

    if (bottomBarShown) {
        ui.wgBottomBar->setGeometry(0, H - ui.wgBottomBar->height(), W, ui.wgBottomBar->height());
    } else {
        // The strip left in the window is as high as this button, so the button has to be visible
        // or the collapsed bar would show nothing to click.
        ui.pbShowHideBottomBar->show();
        ui.pbShowHideBottomBar->setIcon(QIcon(collapsedBottomIcon()));
        ui.wgBottomBar->setGeometry(0, H - ui.pbShowHideBottomBar->height(), W, ui.wgBottomBar->height());
    }

    if (calendarShown) {
        // The play controls sit in another parent, so their corner is mapped to the window first.
        // The panel then lines up with their right edge and stands on their top: corner (600,
        // 700), controls 400 wide and a panel of 250 x 200 give (750, 500). move() counts from the
        // panel's parent, whose origin must be the window's.
        const QPoint corner = ui.wgBgPlayControl->parentWidget()->mapTo(this, ui.wgBgPlayControl->pos());
        ui.wgGoto->move(corner.x() + ui.wgBgPlayControl->width() - ui.wgGoto->width(),
                        corner.y() - ui.wgGoto->height());
    } else {
        ui.wgGoto->hide();
    }

    gripTop->setGeometry(10, 0, W - 20, 4);
    gripTopLeft->setGeometry(0, 0, 4, topHeight);
    gripRight->setGeometry(W - 4, 50, 4, H - 60);
    gripLeft->setGeometry(0, 40, 4, H - 60);
    gripBottom->setGeometry(40, H - 4, W - 100, 4);
    gripBottomLeft->setGeometry(0, H - 10, 50, 10);
    gripBottomRight->setGeometry(W - 50, H - 10, 50, 10);
    gripTop->setCursor(Qt::SizeVerCursor);
    gripRight->setCursor(Qt::SizeHorCursor);
    gripLeft->setCursor(Qt::SizeHorCursor);
    gripBottom->setCursor(Qt::SizeVerCursor);
    gripBottomLeft->setCursor(Qt::SizeBDiagCursor);
    gripBottomRight->setCursor(Qt::SizeFDiagCursor);
    // Raised last, because the bars reach the window's edges and would otherwise cover the grips
    // and take their mouse presses. The casts give the list a single element type.
    for (QWidget *grip : {static_cast<QWidget *>(gripTop), static_cast<QWidget *>(gripLeft),
                          static_cast<QWidget *>(gripRight), static_cast<QWidget *>(gripBottom),
                          static_cast<QWidget *>(gripBottomLeft), static_cast<QWidget *>(gripBottomRight)})
        grip->raise();
}

// Slides the left bar to end above `panel` (the go-to or file panel over
// the playback controls) while it shows, else above the bottom bar.
static void fitLeftBarBeside(QWidget *window, Ui_OPlayer &ui, QWidget *panel)
{
    const int H = window->height();
    // The panel's visibility is read now, so the caller has to show or hide it first. With H 900,
    // controls of 60, a button strip of 15, a panel of 250 and a top bar of 40, the bar ends up
    // 535 high.
    const int height = panel->isVisible()
        ? H - ui.wgBgPlayControl->height() - ui.wgBgShowHideBottom->height() - panel->height()
            - ui.wgTopBar->height()
        : H - ui.wgBottomBar->height() - ui.wgTopBar->height();
    // The group owns the animation and deletes itself when it stops, so neither needs to be kept
    // or freed. Only the height changes; x, y and width are the current ones.
    auto *group = new QParallelAnimationGroup(window);
    auto *animation = new QPropertyAnimation(ui.wgLeftBar, "geometry");
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    const QRect start = ui.wgLeftBar->geometry();
    animation->setStartValue(start);
    animation->setEndValue(QRect(start.x(), start.y(), start.width(), height));
    group->addAnimation(animation);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void OPlayer::fitLeftBarToGoto()
{
    fitLeftBarBeside(this, ui, ui.wgGoto);
}

void OPlayer::fitLeftBarToFileTree()
{
    fitLeftBarBeside(this, ui, ui.wgFileTree);
}

bool OPlayer::isOnLeftBarEdge(const QPoint &globalPos) const
{
    // The content's right edge, 8 px either side, over the bar's height but
    // not beside the show/hide button: a press there is the button's. Above
    // and below the bar the same x is the tab strip or the bottom bar.
    const QRect bar(ui.wgLeftBar->mapToGlobal(QPoint(0, 0)), ui.wgLeftBar->size());
    // Everything is compared in screen coordinates, because the event filter gets moves from
    // widgets with different origins. With the content's last column at x = 300, 292 to 308 counts
    // as the edge.
    const int edge = ui.wgLeftBarContent->mapToGlobal(QPoint(ui.wgLeftBarContent->width() - 1, 0)).x();
    const QRect button = ui.pbShowHideLeftBar->geometry();
    const int buttonTop = ui.wgBgShowHideLeftBar->mapToGlobal(button.topLeft()).y();
    const int buttonBottom = ui.wgBgShowHideLeftBar->mapToGlobal(button.bottomLeft()).y();
    return globalPos.y() >= bar.top() && globalPos.y() <= bar.bottom()
        && (globalPos.y() < buttonTop || globalPos.y() > buttonBottom) && globalPos.x() >= edge - 8
        && globalPos.x() <= edge + 8;
}

// Qt stacks override cursors. The flag makes sure that one is pushed and later calls replace it,
// so the single restore in restoreFullModeCursor() is enough.
void OPlayer::setFullModeCursor(bool hidden)
{
    const QCursor cursor(hidden ? Qt::BlankCursor : Qt::ArrowCursor);
    if (!fullModeCursorSet) {
        QApplication::setOverrideCursor(cursor);
        fullModeCursorSet = true;
    } else {
        QApplication::changeOverrideCursor(cursor);
    }
}

void OPlayer::restoreFullModeCursor()
{
    // Without this test an extra call would pop an override cursor that some other code had set.
    if (fullModeCursorSet) {
        QApplication::restoreOverrideCursor();
        fullModeCursorSet = false;
    }
}

bool OPlayer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The filter sees every event of the application: leave the rest at once.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseMove && type != QEvent::MouseButtonDblClick)
        return QMainWindow::eventFilter(watched, event);
    // Valid only because the test above let nothing but mouse events through.
    auto *mouse = static_cast<QMouseEvent *>(event);

    if (watched == ui.wgMoveArea) {
        switch (type) {
        case QEvent::MouseButtonPress:
            event->accept();
            // The grab point relative to the window, given that the move area's parent starts at
            // the window's corner. Area at (200, 0) and press at (50, 10) store (250, 10); a move
            // to screen point (900, 310) then puts the window at (650, 300).
            dragOrigin = QPoint(mouse->x() + ui.wgMoveArea->x(), mouse->y() + ui.wgMoveArea->y());
            dragging = true;
            return true;
        case QEvent::MouseMove:
            if (dragging) {
                // A maximized window is not moved but handed to slotShowMaximize(). The drag goes
                // on, so once maximized is false the following moves take the other branch.
                if (maximized)
                    slotShowMaximize(mouse->globalPos(), false);
                else
                    move(mouse->globalX() - dragOrigin.x(), mouse->globalY() - dragOrigin.y());
                event->accept();
                // Each start begins the 1000 ms again, so the timer runs out only after the moves
                // pause. resizeEvent() uses the same timer.
                resizeEndTimer.start(1000);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            dragging = false;
            return true;
        case QEvent::MouseButtonDblClick:
            slotShowMaximize(mouse->globalPos(), false);
            return true;
        default:
            break;
        }
    }

    if (type == QEvent::MouseMove) {
        // In full mode each mouse move brings the arrow back and restarts the five seconds.
        const bool fullMode = maximized && ui.pbLayoutFull->isChecked();
        if (fullMode) {
            setFullModeCursor(false);
            fullScreenTimer.start(5000);
        }
        if (!(mouse->buttons() & Qt::LeftButton)) {
            if (fullMode) {
                const int topHeight = ui.wgTopBar->height();
                // The two limits differ to avoid flicker: a top bar 60 high appears above y = 20
                // and hides below y = 60, and in between it stays as it is.
                if (mouse->globalY() < topHeight / 3 && ui.wgTopBar->isHidden())
                    ui.wgTopBar->show();
                else if (mouse->globalY() > topHeight && ui.wgTopBar->isVisible())
                    ui.wgTopBar->hide();
            }
            if (leftBarShown) {
                if (isOnLeftBarEdge(mouse->globalPos())) {
                    // Runs on every mouse move, so the cursor is set only when its shape changes.
                    if (cursor().shape() != Qt::SizeHorCursor)
                        setCursor(Qt::SizeHorCursor);
                    return true;
                }
                if (cursor().shape() != Qt::ArrowCursor)
                    setCursor(Qt::ArrowCursor);
            }
        } else if (leftBarResizing) {
            QRect bar = ui.wgLeftBar->geometry();
            // The offset taken at the press keeps the edge from jumping to the pointer: right edge
            // 299 pressed at x = 295 stores 4, and a move to 345 gives 349. Both x values must
            // come from the same widget. A width below 20 or above half the window is ignored, and
            // the bar keeps its last size.
            bar.setRight(leftBarGrabOffset + mouse->x());
            if (bar.width() >= 20 && bar.width() <= width() / 2 && leftBarShown) {
                ui.wgLeftBar->setGeometry(bar);
                // Every page keeps its tiles clear of the wider or narrower bar.
                for (OCDisplayFrame *page : qAsConst(frameList))
                    page->relayoutWidgets(nullptr, QEasingCurve::OutCubic);
            }
            return true;
        }
    }
    // Ends either drag wherever the button is released, and passes the event on so that the widget
    // below still gets its release.
    if (type == QEvent::MouseButtonRelease) {
        leftBarResizing = false;
        dragging = false;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && leftBarShown
        && isOnLeftBarEdge(mouse->globalPos())) {
        // The press is consumed after this, so whatever lies under the edge does not react to it
        // as a click.
        leftBarGrabOffset = ui.wgLeftBar->geometry().right() - mouse->x();
        leftBarResizing = true;
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void OPlayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && ui.pbLayoutFull->isChecked()) {
        // setChecked() does not emit clicked(), so the slot is called directly to leave full mode.
        ui.pbLayoutFull->setChecked(false);
        slotLayoutFullMode(false);
    }
}

void OPlayer::resizeEvent(QResizeEvent *event)
{
    resizeEndTimer.start(1000);
    // width() and height() already have the new values when the event arrives, so the bars can be
    // placed before the base class runs.
    placeChrome();
    QMainWindow::resizeEvent(event);
    // The top bar has its new width once the layout ran.
    QMetaObject::invokeMethod(this, [this] { fitTabStrip(); }, Qt::QueuedConnection);
}

void OPlayer::showEvent(QShowEvent *event)
{
    emit signalLoadingDialogOpen();
    msgTimer.start(100);
    QMainWindow::showEvent(event);
}

void OPlayer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Rewrites the form's own texts only; what was set at run time has to follow separately.
        // Qt sends this event when a translator is installed, as after applyLanguage().
        ui.retranslateUi(this);
        retranslatePageNames();
        // The Recording mark is the window's word on the tile.
        for (OCDisplayFrame *frame : frameList)
            for (IDPWidget *tile : frame->widgets())
                if (tile->isBottomItemVisible(OCScreenBottomMenu::Rec)
                    && !tile->getBottomText(OCScreenBottomMenu::Rec).isEmpty())
                    tile->setBottomText(OCScreenBottomMenu::Rec, tr("Recording"));
    }
    QMainWindow::changeEvent(event);
}

void OPlayer::applyLanguage(int language)
{
    // Never deleted: earlier translators stay installed, the newest wins.
    auto *translator = new QTranslator;
    QLocale locale;
    // If no calendar locale is found for the language, the calendar keeps the one it has.
    if (calendarLocale(language, &locale))
        ui.cwCalendar->setLocale(locale);
    installTranslation(translator, language, QCoreApplication::applicationDirPath());
}

void OPlayer::resetCalendarFormats()
{
    // Colours of another month would stay on its days shown around this one.
    ui.cwCalendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat black;
    black.setForeground(QBrush(Qt::black, Qt::SolidPattern));
    const int year = ui.cwCalendar->yearShown();
    const int month = ui.cwCalendar->monthShown();
    for (int day = 1; day <= 31; ++day) {
        const QDate date(year, month, day);
        // Drops the days the month lacks, such as 29 to 31 in February 2023. The black set here
        // also covers the calendar's weekend colour for these dates.
        if (date.isValid())
            ui.cwCalendar->setDateTextFormat(date, black);
    }
}

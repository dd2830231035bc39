// The display menu of the page area, the layout buttons of the right bar
// (screen modes, previous and next group, relocate, roll back, the layout
// sequence) and the settings dialog with what its changes mean for the pages.

#include "OPlayer.h"

#include <QAction>
#include <QMenu>

#include "Configuration.h"
#include "OCDisplayFrame.h"
#include "OCDlgConfig.h"

// The actions live as long as the window and are shared between submenus, so their texts are set
// at each opening, which keeps them right after a language switch. The menu itself is local;
// addAction() does not take ownership, so the actions outlive it.
void OPlayer::slotDisplayContextMenu(const QPoint &pos)
{
    actCloseAllChannels->setText(tr("Close all Channels"));
    actCloseSelected->setText(tr("Close the selected channels"));
    actDZoom->setText(tr("D-Zoom"));
    actCapture->setText(tr("Capture"));
    actPrint->setText(tr("Print"));
    actExportAvi->setText(tr("Image recording (AVI)"));
    actExportMp4->setText(tr("Original image recording (MP4)"));
    actViewAll->setText(tr("View All"));
    actScreen1->setText(tr("1 Screen"));
    actScreen4->setText(tr("4 Screen"));
    actScreen9->setText(tr("9 Screen"));
    actScreen16->setText(tr("16 Screen"));
    actShowSiteName->setText(tr("Site Name"));
    actShowChannelTitle->setText(tr("Channel Title"));
    actShowMode->setText(tr("Mode (Live or PlayBack)"));
    actShowDateTime->setText(tr("Date/Time"));
    actShowResolution->setText(tr("Resolution"));
    actShowFps->setText(tr("FPS"));

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CONTEXT_MENU"));
    menu.addAction(actCloseAllChannels);
    menu.addAction(actCloseSelected);
    menu.addSeparator();
    qulonglong siteId = 0;
    // True only with a current page, so every use of currentFrame under this flag needs no further
    // null test. The id itself is not used.
    const bool selected = currentFrame && currentFrame->getSelectedSiteId(siteId);
    // A "zv" edition gets neither the channel functions nor the display modes; recording stays
    // reachable through the submenu below.
    if (!g_configuration.editionString().contains(QLatin1String("zv"))) {
        if (selected) {
            QMenu *channel = menu.addMenu(tr("Channel Function"));
            channel->addAction(actDZoom);
            channel->addAction(actCapture);
            channel->addAction(actPrint);
            channel->addAction(actExportAvi);
            channel->addAction(actExportMp4);
            // The mark is read from the tile at each opening, not remembered. setChecked() emits
            // toggled() but not triggered(), so a slot on triggered() does not run from this.
            actDZoom->setChecked(currentFrame->isSelectedTopButtonChecked(0));
        }
        QMenu *mode = menu.addMenu(tr("Display Mode"));
        mode->addAction(actViewAll);
        for (QAction *screen : {actScreen1, actScreen4, actScreen9, actScreen16})
            mode->addAction(screen);
        menu.addSeparator();
    }
    QMenu *recording = menu.addMenu(tr("Video Recording On/Off"));
    recording->addAction(actExportAvi);
    recording->addAction(actExportMp4);
    actCloseAllChannels->setEnabled(true);
    actCloseSelected->setEnabled(true);
    QMenu *texts = menu.addMenu(tr("Show Text"));
    for (QAction *text : {actShowSiteName, actShowChannelTitle, actShowMode, actShowDateTime, actShowResolution,
                          actShowFps})
        texts->addAction(text);
    texts->setEnabled(selected);
    recording->setEnabled(selected);
    if (selected) {
        // The numbers are the ones the slotShowText slots pass to toggleTopText() and
        // toggleBottomText(); change them together. FPS is a switch of the page, not an item of
        // the tile.
        actShowSiteName->setChecked(currentFrame->isSelectedTopItemVisible(0));
        actShowChannelTitle->setChecked(currentFrame->isSelectedTopItemVisible(1));
        actShowMode->setChecked(currentFrame->isSelectedBottomItemVisible(0));
        actShowDateTime->setChecked(currentFrame->isSelectedBottomItemVisible(4));
        actShowResolution->setChecked(currentFrame->isSelectedBottomItemVisible(5));
        actShowFps->setChecked(currentFrame->isShowFps());
    }
    // pos counts from the page area. exec() returns only when the menu closes, which keeps the
    // local menu alive while it is in use.
    menu.exec(ui.twDisplay->mapToGlobal(pos));
}

// Serves both the layout buttons and the menu actions and tells them apart by sender(). A direct
// call has no sender, leaves cells at 0 and changes nothing.
void OPlayer::slotClickScreenMode()
{
    if (!currentFrame)
        return;
    const QObject *from = sender();
    int cells = 0;
    if (from == ui.pbLayout1 || from == actScreen1)
        cells = 1;
    else if (from == ui.pbLayout4 || from == actScreen4)
        cells = 4;
    else if (from == ui.pbLayout9 || from == actScreen9)
        cells = 9;
    else if (from == ui.pbLayout16 || from == actScreen16)
        cells = 16;
    if (cells > 0)
        currentFrame->setScreenMode(cells);
}

void OPlayer::slotClickScreenModeNP()
{
    if (!currentFrame)
        return;
    // The first argument is the direction, 1 back and 2 forward. The second is false for a click
    // and true from slotLayoutSequenceTimer().
    if (sender() == ui.pbPrevious)
        currentFrame->turnPage(1, false);
    else if (sender() == ui.pbNext)
        currentFrame->turnPage(2, false);
}

void OPlayer::slotRelocate()
{
    if (currentFrame)
        currentFrame->relocateWidgets();
}

void OPlayer::slotLayoutRollBack()
{
    if (currentFrame)
        currentFrame->rollBackLayout();
}

void OPlayer::slotLayoutSequence(bool _checked)
{
    // The slot is handed over by name, which the compiler does not check: renaming
    // slotLayoutSequenceTimer() means changing this string too.
    startSequence(_checked, ui.pbTabSequence, SLOT(slotLayoutSequenceTimer()));
}

void OPlayer::slotLayoutSequenceTimer()
{
    if (currentFrame)
        currentFrame->turnPage(2, true);
}

void OPlayer::slotChannelDZoom()
{
    // Flips what the tile reports, not the action's own check mark, so the tile's state decides.
    // Button 0 is also the one the context menu reads for its mark.
    if (currentFrame)
        currentFrame->setSelectedTopButtonChecked(0, !currentFrame->isSelectedTopButtonChecked(0));
}

// Reads the selected tile's present state and sets the opposite; without a page it does nothing.
// toggleBottomText() works the same way on the lower items.
void OPlayer::toggleTopText(int item)
{
    if (currentFrame)
        currentFrame->setSelectedTopItemVisible(item, !currentFrame->isSelectedTopItemVisible(item));
}

void OPlayer::toggleBottomText(int item)
{
    if (currentFrame)
        currentFrame->setSelectedBottomItemVisible(item, !currentFrame->isSelectedBottomItemVisible(item));
}

void OPlayer::slotShowTextSiteName() { toggleTopText(0); }
void OPlayer::slotShowTextChannelTitle() { toggleTopText(1); }
void OPlayer::slotShowTextMode() { toggleBottomText(0); }
// Items 1 and 3 can be switched here but have no entry in the "Show Text" submenu.
void OPlayer::slotShowTextPtz() { toggleBottomText(1); }
void OPlayer::slotShowTextDZoom() { toggleBottomText(3); }
void OPlayer::slotShowTextDateTime() { toggleBottomText(4); }
void OPlayer::slotShowTextResolution() { toggleBottomText(5); }

void OPlayer::slotShowTextFps()
{
    // The page's own switch flips (the menu's check mark reads it); the
    // setting follows in memory only, it is not saved here.
    if (!currentFrame)
        return;
    const bool on = !currentFrame->isShowFps();
    currentFrame->setShowFps(on);
    g_configuration.showTextFps = on;
}

void OPlayer::slotConfig()
{
    // exec() below runs its own event loop, so this slot can be reached again while the dialog is
    // open; the flag keeps a second one from appearing.
    if (configOpen)
        return;
    configOpen = true;
    // The dialog shows the file as it is now (another program of the family
    // may have changed it); the changes are compared with what it held.
    g_configuration.load();
    // Copied after load() and before the dialog opens, because the dialog works on g_configuration
    // itself and the old values would be gone afterwards.
    const int ratio = g_configuration.screenRatio;
    const int skin = g_configuration.skin;
    const int language = g_configuration.language;
    const int fontSize = g_configuration.fontsize;
    // Compared by index with now[] below, so both lists need the same order and the loop the same
    // length.
    const bool texts[] = {g_configuration.showTextSitename, g_configuration.showTextChannelTitle,
                          g_configuration.showTextMode, g_configuration.showTextDatetime,
                          g_configuration.showTextResolution};
    OCDlgConfig dialog(&g_configuration, this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    // Has to stay ahead of the next connection: Qt calls slots in the order they were connected,
    // and the lambda needs the box to be showing the message already.
    connect(&dialog, SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)), this,
            SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    // Shown by now: written again at a language switch, as the window's own.
    connect(&dialog, qOverload<QString, QString, int, QString>(&OCDlgConfig::signalAutoCloseMessage), this,
            [this](const QString &, const QString &text, int, const QString &) {
                // Only the masking message is registered for rewriting; other texts from the
                // dialog stay as they were shown.
                if (msgBox && text == OCDlgConfig::maskingSavedText())
                    msgBox->remakeOnLanguageChange(text, &OCDlgConfig::maskingSavedTitle,
                                                   &OCDlgConfig::maskingSavedText);
            });
    // Nothing is applied or written to the file unless the dialog is accepted, and each setting is
    // applied only if it differs from its copy.
    if (dialog.exec() == QDialog::Accepted) {
        if (g_configuration.screenRatio != ratio)
            applyScreenRatio(g_configuration.screenRatio, true);
        if (g_configuration.fontsize != fontSize)
            for (OCDisplayFrame *page : qAsConst(frameList))
                page->setFontSizeClass(g_configuration.fontsize);
        const bool now[] = {g_configuration.showTextSitename, g_configuration.showTextChannelTitle,
                            g_configuration.showTextMode, g_configuration.showTextDatetime,
                            g_configuration.showTextResolution};
        // Each differing setting makes all pages apply their text settings again, so two changes
        // do the same work twice with the same result.
        for (int i = 0; i < 5; ++i)
            if (now[i] != texts[i])
                applyShowTextToFrames(now[i]);
        if (g_configuration.language != language)
            applyLanguage(g_configuration.language);
        // In the language just chosen, which the line above installed.
        if (g_configuration.skin != skin)
            raiseMessage([] { return tr("Skin changed."); }, [] { return tr("Skin changes require redo."); }, 10);
        g_configuration.save();
    }
    configOpen = false;
}

// Ratios 1 and 2 become height divided by width: 3 / 4 = 0.75 and 9 / 16 = 0.5625. Zero or less
// gives -1, and a number above 2 leaves the pages untouched. With allPages false only the current
// page changes.
void OPlayer::applyScreenRatio(int ratio, bool allPages)
{
    double value = 0;
    if (ratio <= 0)
        value = -1;
    else if (ratio == 1)
        value = 0.75;
    else if (ratio == 2)
        value = 0.5625;
    else
        return;
    if (allPages) {
        for (OCDisplayFrame *page : qAsConst(frameList))
            page->setAspectRatio(value, true);
    } else if (currentFrame) {
        currentFrame->setAspectRatio(value, false);
    }
}

// The argument is ignored: applyShowTextSettings() gets no value, so the call covers all text
// settings and not just the one that changed.
void OPlayer::applyShowTextToFrames(bool)
{
    for (OCDisplayFrame *page : qAsConst(frameList))
        page->applyShowTextSettings();
}

void OPlayer::slotRatio() {}
void OPlayer::slotClickConvert() {}

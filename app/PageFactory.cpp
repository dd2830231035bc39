#include "PageFactory.h"

#include "OCDisplayFrame.h"
#include "OPlayer.h"

QWidget *createPage(QWidget *parent)
{
    auto *page = new OCDisplayFrame(parent);
    // The tiles send their playback-bar, print and capture signals to the
    // main window, which holds the tab widget the page goes into.
    if (parent) {
        page->setMainWindow(parent->window());
        // Its saved stills and their messages go to the window too.
        if (auto *player = qobject_cast<OPlayer *>(parent->window()))
            player->connectPageStills(page);
    }
    return page;
}

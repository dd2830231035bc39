#include "PageFactory.h"

#include "OCDisplayFrame.h"

QWidget *createPage(QWidget *parent)
{
    auto *page = new OCDisplayFrame(parent);
    // The tiles send their playback-bar, print and capture signals to the
    // main window, which holds the tab widget the page goes into.
    if (parent)
        page->setMainWindow(parent->window());
    return page;
}

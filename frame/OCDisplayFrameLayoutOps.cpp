// The page's grid rearrangements over the grid model: layout snapshots and
// their roll-back, the screen modes, the page turns and the span resize at the
// end of a border drag. GUI thread only.

#include "OCDisplayFrame.h"

#include "GridArrange.h"
#include "ISite.h"
#include "OCDisplayLayout.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>

void OCDisplayFrame::captureLayout(FAVORITE_DB_ITEM &out) const
{
    QMutexLocker lock(&widgetMutex);
    LayoutHistory::captureLayout(*displayLayout, widgetList, this, out);
}

void OCDisplayFrame::pushLayoutSnapshot()
{
    QMutexLocker lock(&widgetMutex);
    layoutHistory.push(*displayLayout, widgetList, this);
}

void OCDisplayFrame::rollBackLayout()
{
    if (layoutHistory.size() == 0)
        return;
    connect(animationGroup, &QAbstractAnimation::finished, this, &OCDisplayFrame::slotAnimationFinsed,
            Qt::UniqueConnection);
    computeDisplayArea(false, QSize());
    // The group's moves of the previous change are replaced by the restore's.
    animationGroup->stop();
    IDPWidget *first = layoutHistory.rollBack(*displayLayout, widgets(), this, this, animationGroup);
    animationGroup->start();
    deselectAllWidgets();
    if (first)
        selectWidget(first);
    hoverWidget = nullptr;
}

// The slides go into the frame's group, so that a later layout change or
// resize stops them rather than being overwritten when they end.
void OCDisplayFrame::applyTemplate(IDPWidget *first, int cells, const QList<IDPWidget *> &tiles)
{
    stopRunningSlides();
    animationGroup->clear();
    displayLayout->applyScreenModeTemplate(first, cells, tiles, animationGroup);
    animationGroup->start();
}

void OCDisplayFrame::setScreenMode(int cells)
{
    IDPWidget *first = firstSelected();
    if (!first)
        return;
    pushLayoutSnapshot();
    computeDisplayArea(false, QSize());
    applyTemplate(first, cells, widgets());
    suspendOtherWidgets(cells == 1, first);
}

void OCDisplayFrame::turnPage(int direction, bool prepareNext)
{
    IDPWidget *first = firstSelected();
    if (!first || !displayLayout)
        return;
    const QList<IDPWidget *> tiles = widgets();
    computeDisplayArea(false, QSize());
    // A maximised tile turns into a page of its own first.
    if (first->isMaximized()) {
        pushLayoutSnapshot();
        applyTemplate(first, 1, tiles);
        suspendOtherWidgets(true, first);
    }
    const int n = displayLayout->getRowCount();
    const int k = gridarrange::pageTurnIndex(*displayLayout, tiles, direction);
    if (k < 0)
        return;
    applyTemplate(tiles.at(k), n * n, tiles);
    if (prepareNext)
        preparePageStreams(direction, k);
    deselectAllWidgets();
    selectWidget(tiles.at(k));
    hoverWidget = nullptr;
}

void OCDisplayFrame::slotAnimationFinsed() {}

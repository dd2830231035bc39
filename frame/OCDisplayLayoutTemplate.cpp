// Screen-mode templates: a fixed grid filled with a run of the page's tiles.
#include "OCDisplayLayout.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>

#include "GridGeometry.h"
#include "IGridHost.h"
#include "ILayoutHost.h"
#include "OCCell.h"

namespace {

// Template slides are shorter than other tile moves.
const int templateAnimationMs = OCDisplayLayout::tileAnimationMs - 200;

} // namespace

QList<IDPWidget *> OCDisplayLayout::applyScreenModeTemplate(IDPWidget *first, int cells,
                                                            const QList<IDPWidget *> &tiles,
                                                            QAnimationGroup *group)
{
    QMutexLocker lock(&mutex);
    QList<IDPWidget *> chosen;
    const int start = tiles.indexOf(first);
    if (!first || start < 0 || cells <= 0)
        return chosen;
    const gridgeometry::Shape shape = gridgeometry::templateShape(cells);
    // Never more tiles than the template has cells: a tile shown outside the
    // grid could not be reached.
    const int wanted = qMin(cells, shape.rows * shape.columns);

    // From `first` on, wrapping around the end of the list.
    QList<QRect> fromRects;
    for (int k = 0; k < tiles.size(); ++k) {
        IDPWidget *tile = tiles.at((start + k) % tiles.size());
        if (layoutHost)
            layoutHost->stopAnimation(tile);
        if (chosen.size() < wanted && !chosen.contains(tile)) {
            chosen.append(tile);
            if (host) {
                host->requestShow(tile);
                fromRects.append(host->tileGeometry(tile));
            } else {
                fromRects.append(QRect());
            }
        } else if (host) {
            host->requestHide(tile);
        }
    }

    clear();
    addRows(shape.rows);
    addColumns(shape.columns);
    relayout(nullptr, QEasingCurve::OutCubic);

    QAnimationGroup *slides = group ? group : new QParallelAnimationGroup(this);
    for (int k = 0; k < chosen.size(); ++k) {
        OCCell *cell = getCell(k / shape.columns, k % shape.columns);
        IDPWidget *tile = chosen.at(k);
        cell->widget = tile;
        fitToAspect(cell->size);
        const QRect to(cell->pos, cell->size);
        QRect from = fromRects.at(k);
        if (from == to)
            from.translate(50, 0);  // so that the tile still slides in
        // The tile takes its cell's size now (the slide starts from `from`),
        // so that its streams below are chosen for the size it ends at.
        if (host)
            host->setTileGeometry(tile, to);
        addTileAnimation(slides, tile, from, to, templateAnimationMs, QEasingCurve::OutCubic);
    }
    normalize();

    for (IDPWidget *tile : chosen) {
        if (!layoutHost || !host)
            break;
        const QSize present = host->tileGeometry(tile).size();  // its cell's
        for (int entry = 0; entry < layoutHost->channelEntries(tile); ++entry) {
            if (layoutHost->isAutoStreamSelect(tile)) {
                layoutHost->setChannelHidden(tile, entry, false);
                const int stream = layoutHost->isLargerThanMinimum(tile) ? 1 : 2;
                if (layoutHost->channelStream(tile, entry) != stream)
                    layoutHost->setChannelStream(tile, entry, stream);
            }
            layoutHost->setChannelDisplaySize(tile, entry, present);
        }
    }
    if (!group)
        slides->start(QAbstractAnimation::DeleteWhenStopped);
    return chosen;
}

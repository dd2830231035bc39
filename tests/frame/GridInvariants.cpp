/*
 * Reads a grid layout through its getters, without changing it, and turns it into strings a test
 * can compare. The check stops at the first broken rule, so a message may hide later ones. Its
 * passes depend on their order: matching sizes make indexing possible, the first walk records each
 * tile's home cell, the second counts covered cells against those homes, and the last steps read
 * both tables. The picture needs none of this and walks the rows directly.
 */
#include "GridInvariants.h"

#include <QHash>
#include <QList>

#include "OCCell.h"
#include "OCColumnItem.h"
#include "OCDisplayLayout.h"
#include "OCRowItem.h"

namespace {

QString at(int r, int c)
{
    return QStringLiteral("(%1,%2)").arg(r).arg(c);
}

} // namespace

QString checkGridInvariants(const OCDisplayLayout &layout, const QSet<IDPWidget *> &absent)
{
    const QList<OCRowItem *> &rows = layout.getRows();
    const int rowCount = layout.getRowCount();
    const int columnCount = layout.getColumnCount();
    // 1. counts
    if (rowCount < 0 || columnCount < 0)
        return QStringLiteral("negative counts %1 x %2").arg(rowCount).arg(columnCount);
    if (rows.size() != rowCount)
        return QStringLiteral("%1 rows held, row count %2").arg(rows.size()).arg(rowCount);
    for (int r = 0; r < rows.size(); ++r)
        if (rows.at(r)->columns.size() != columnCount)
            return QStringLiteral("row %1 holds %2 cells, column count %3")
                .arg(r)
                .arg(rows.at(r)->columns.size())
                .arg(columnCount);
    // Indexes without a range check, which is sound only because the size checks above have
    // already returned on a mismatch.
    const auto cell = [&](int r, int c) { return rows.at(r)->columns.at(c)->cell; };

    // 2. kinds of cells
    QHash<IDPWidget *, QPoint> homes;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const OCCell *x = cell(r, c);
            if (x->widget) {
                // A home cell may leave cover null or point it at its own tile; both forms pass.
                if (x->cover && x->cover != x->widget)
                    return QStringLiteral("home cell %1 covered by another tile").arg(at(r, c));
                if (homes.contains(x->widget))
                    return QStringLiteral("tile at home in two cells, %1 and %2")
                        .arg(at(homes[x->widget].x(), homes[x->widget].y()), at(r, c));
                // The point holds the row in x and the column in y, the reverse of screen
                // coordinates.
                homes.insert(x->widget, QPoint(r, c));
            } else if (x->rowSpan != 1 || x->colSpan != 1) {
                return QStringLiteral("cell %1 without a tile spans %2 x %3")
                    .arg(at(r, c))
                    .arg(x->rowSpan)
                    .arg(x->colSpan);
            }
        }
    }
    // 3. spans cover exactly their cells
    QHash<IDPWidget *, int> coveredCount;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const OCCell *x = cell(r, c);
            if (x->widget || !x->cover)
                continue;
            if (!homes.contains(x->cover))
                return QStringLiteral("cell %1 covered by a tile at home nowhere").arg(at(r, c));
            const QPoint h = homes.value(x->cover);
            const OCCell *home = cell(h.x(), h.y());
            // The span is half-open: a home at (1,1) spanning 2 x 2 accepts rows 1 to 2 and
            // columns 1 to 2, so row 3 is outside.
            if (r < h.x() || c < h.y() || r >= h.x() + home->rowSpan || c >= h.y() + home->colSpan)
                return QStringLiteral("cell %1 covered by the tile at %2 outside its span")
                    .arg(at(r, c), at(h.x(), h.y()));
            ++coveredCount[x->cover];
        }
    }
    for (auto it = homes.cbegin(); it != homes.cend(); ++it) {
        const QPoint h = it.value();
        const OCCell *home = cell(h.x(), h.y());
        // Spans below 1 must be caught before the area test: -1 x -1 gives 1, and less the home
        // cell that is 0, which would match a tile covering nothing.
        if (home->rowSpan < 1 || home->colSpan < 1 || h.x() + home->rowSpan > rowCount
            || h.y() + home->colSpan > columnCount)
            return QStringLiteral("span %1 x %2 at %3 leaves the grid")
                .arg(home->rowSpan)
                .arg(home->colSpan)
                .arg(at(h.x(), h.y()));
        // The home cell is not counted, so a 2 x 3 span needs 5 covered cells. Each counted cell
        // lies inside the span and is visited once, so an equal count means no gaps.
        if (coveredCount.value(it.key()) != home->rowSpan * home->colSpan - 1)
            return QStringLiteral("tile at %1 spans %2 x %3 but covers %4 cells")
                .arg(at(h.x(), h.y()))
                .arg(home->rowSpan)
                .arg(home->colSpan)
                .arg(coveredCount.value(it.key()));
    }
    // 4. tiles that left appear nowhere
    for (IDPWidget *gone : absent)
        if (homes.contains(gone) || coveredCount.contains(gone))
            return QStringLiteral("a tile that left the grid is still in it");
    return QString();
}

QString gridPicture(const OCDisplayLayout &layout, const QList<IDPWidget *> &tiles)
{
    QString out;
    for (const OCRowItem *row : layout.getRows()) {
        for (const OCColumnItem *item : row->columns) {
            const OCCell *x = item->cell;
            IDPWidget *t = x->widget ? x->widget : x->cover;
            if (!t) {
                out += QLatin1Char('.');
                continue;
            }
            // A letter follows the tile's position in the list: index 2 gives C or c. Past index
            // 25 the letters run out.
            const int k = tiles.indexOf(t);
            if (k < 0 || k >= 26)
                out += QLatin1Char('?');
            else
                out += QChar((x->widget ? 'A' : 'a') + k);
        }
        out += QLatin1Char('\n');
    }
    return out;
}

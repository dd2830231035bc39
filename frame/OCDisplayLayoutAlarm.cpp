// Event-alarm rings and captions hung on the cells of a site's channel.
#include "OCDisplayLayout.h"

#include "CircleWidget.h"
#include "Configuration.h"
#include "IGridHost.h"
#include "OCCell.h"
#include "OCColumnItem.h"
#include "OCRowItem.h"

namespace {

// Closes the cell's overlay; when the model's slot did not take it, the cell lets it go.
void releaseOverlay(OCColumnItem *item)
{
    // An overlay comes from either showEventAlarm or showCaption, and an item holds at most one,
    // so this single pointer is all there is to release. An item without one is left alone.
    CircleWidget *ring = item->circle;
    if (!ring)
        return;
    ring->closeRing();
    // Only rings made by showEventAlarm are connected to slotCloseCircleWidget. If closing reached
    // that slot, item->circle is already null and the ring is scheduled for deletion, so this test
    // avoids doing it again. A ring made by showCaption is still set here and is dropped now.
    if (item->circle == ring) {
        item->circle = nullptr;
        ring->deleteLater();
    }
}

} // namespace

// Covered cells have no tile of their own, so a spanned tile appears once, through its home cell.
// Without a host the list is empty, which is why the callers use host inside their loops without
// testing it.
QList<OCColumnItem *> OCDisplayLayout::matchingAlarmCells(quint64 siteKey, int channel,
                                                          bool includePlayback)
{
    QList<OCColumnItem *> out;
    if (!host)
        return out;
    for (OCRowItem *row : rows) {
        for (OCColumnItem *item : row->columns) {
            IDPWidget *tile = item->cell->widget;
            if (!tile || host->firstChannel(tile) != channel)
                continue;
            quint64 key = 0;
            // Key 0 never matches, even when the caller asks for it.
            if (!host->firstSiteKey(tile, key) || key != siteKey)
                continue;
            if (!includePlayback && host->isPlayback(tile))
                continue;
            out.append(item);
        }
    }
    return out;
}

void OCDisplayLayout::showEventAlarm(quint64 siteKey, int channel, bool on)
{
    // Switching off also visits playback tiles, so a ring put up before the tile went into
    // playback can still be released.
    for (OCColumnItem *item : matchingAlarmCells(siteKey, channel, !on)) {
        if (!on) {
            releaseOverlay(item);
            continue;
        }
        if (!item->circle) {
            item->circle = new CircleWidget(host->overlayParent());
            item->circle->setHost(host);
            connect(item->circle, &CircleWidget::signalCloseCircleWidget, this,
                    &OCDisplayLayout::slotCloseCircleWidget);
        }
        CircleWidget *ring = item->circle;
        // A repeated alarm leaves a running ring untouched, so its duration does not start over.
        if (ring->isRunning())
            continue;
        ring->setCaption(false, QString());
        // The ring gets the address of the cell's tile pointer, not the tile. swapCells changes
        // that pointer in place, so the address stays with the cell whichever tile sits there.
        ring->followTile(&item->cell->widget);
        ring->setDuration(g_configuration.eventalarmDuration * 1000);
        ring->setAntialiased(true);
        ring->setRunning(true);
        ring->show();
        ring->raise();
    }
}

void OCDisplayLayout::showCaption(quint64 siteKey, int channel, const QString &text, bool force)
{
    for (OCColumnItem *item : matchingAlarmCells(siteKey, channel, force)) {
        // The text is set before the display setting is tested, so the tile gets it even when the
        // overlay is then released.
        host->setBottomText(item->cell->widget, 0, text);
        if (!g_configuration.videolossDisplay && !force) {
            releaseOverlay(item);
            continue;
        }
        if (!item->circle) {
            item->circle = new CircleWidget(host->overlayParent());
            item->circle->setHost(host);
        } else {
            // The reused overlay may still be running as an alarm ring, so it is stopped before it
            // is set up as a caption.
            item->circle->stopAndReset();
        }
        CircleWidget *ring = item->circle;
        ring->followTile(&item->cell->widget);
        ring->setDuration(g_configuration.eventalarmDuration * 1000);
        ring->setAntialiased(true);
        ring->setCaption(true, text);
        ring->show();
        ring->raise();
    }
}

void OCDisplayLayout::slotCloseCircleWidget(CircleWidget *_circle)
{
    for (OCRowItem *row : rows) {
        for (OCColumnItem *item : row->columns) {
            if (item->cell->widget && item->circle == _circle) {
                // The pointer is cleared before the deferred deletion, so releaseOverlay sees that
                // the ring was taken. An overlay hangs on one item, so the search can stop here.
                item->circle = nullptr;
                _circle->deleteLater();
                return;
            }
        }
    }
}

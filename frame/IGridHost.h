#pragma once
// What the grid model needs of its page and of the tiles it holds. The model
// keeps tiles as opaque IDPWidget pointers and never calls them itself; the
// page answers for them here (a tile is a QWidget behind the tile contract),
// and tests answer with fakes.

#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

class IDPWidget;
class ISite;
class QObject;
class QWidget;

class IGridHost
{
public:
    virtual ~IGridHost() = default;

    // ---- The page ----
    // Present size of the page; tiles outside it are hidden.
    virtual QSize frameSize() const = 0;
    // Parent of the event-alarm rings.
    virtual QWidget *overlayParent() const = 0;
    // Asks the page to repaint (drag feedback changed).
    virtual void repaintFrame() = 0;

    // ---- A tile ----
    // The object whose "geometry" property tile animations drive.
    virtual QObject *tileObject(IDPWidget *tile) const = 0;
    virtual QRect tileGeometry(IDPWidget *tile) const = 0;
    virtual void setTileGeometry(IDPWidget *tile, const QRect &rect) = 0;
    virtual void setNormalRect(IDPWidget *tile, const QRect &rect) = 0;
    virtual void setPopupHomeRect(IDPWidget *tile, const QRect &rect) = 0;
    virtual void requestShow(IDPWidget *tile) = 0;
    virtual void requestHide(IDPWidget *tile) = 0;
    virtual bool isPoppedUp(IDPWidget *tile) const = 0;
    virtual bool isMaximized(IDPWidget *tile) const = 0;
    virtual void showDropHighlight(IDPWidget *tile) = 0;
    virtual void clearDropHighlight(IDPWidget *tile) = 0;
    // The tile's first site (entry 0); null when it has none.
    virtual ISite *firstSite(IDPWidget *tile) const = 0;
    // The tile's first channel number (entry 0); -1 when it has none.
    virtual int firstChannel(IDPWidget *tile) const = 0;
    // The site key of the tile's first site; false when the tile has no site.
    virtual bool firstSiteKey(IDPWidget *tile, quint64 &key) const = 0;
    virtual bool isPlayback(IDPWidget *tile) const = 0;
    virtual void setBottomText(IDPWidget *tile, int item, const QString &text) = 0;
};

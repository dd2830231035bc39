/*
 * Stands in for the page in grid tests: geometry, visibility and highlight requests made through
 * the IGridHost interface land in plain FakeTile fields, which a test sets beforehand or reads
 * afterwards. The host owns its tiles and site tokens, so pointers to them are good only while it
 * lives. A separate scope object overrides the global grid settings, and the PrintTo overloads
 * print Qt geometry types.
 */
#pragma once
// A page and its tiles as the grid model sees them, without the tile contract.
// A tile is a FakeTile; the model gets it as an opaque IDPWidget pointer.

#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <ostream>
#include <vector>

#include "IGridHost.h"

// The geometry property reads and writes rect, so code that moves a tile through Qt's property
// system changes the same rectangle that tileGeometry() returns.
class FakeTile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QRect geometry READ geometry WRITE setGeometry)

public:
    QRect geometry() const { return rect; }
    void setGeometry(const QRect &r) { rect = r; }

    QRect rect;
    QRect normalRect, popupHomeRect;
    bool shown = false;
    // Counts requests, not changes: two shows in a row give showRequests 2 while shown just stays
    // true.
    int showRequests = 0, hideRequests = 0;
    bool poppedUp = false, maximized = false;
    bool highlighted = false;
    ISite *site = nullptr;
    int channel = 0;
    bool playback = false;
    QString bottomText0;
};

class FakeGridHost : public IGridHost
{
public:
    explicit FakeGridHost(QSize frameSize = QSize(1000, 600)) : size(frameSize) {}

    FakeTile *makeTile();
    // No IDPWidget exists behind the pointer. It may only be compared, stored or handed back to
    // tile(), which undoes the cast; calling a member through it is undefined behaviour.
    static IDPWidget *id(FakeTile *tile) { return reinterpret_cast<IDPWidget *>(tile); }
    static FakeTile *tile(IDPWidget *id) { return reinterpret_cast<FakeTile *>(id); }
    // An opaque site pointer with a key; sites are never dereferenced by the model.
    ISite *site(quint64 key);

    QSize frameSize() const override { return size; }
    QWidget *overlayParent() const override { return page; }
    void repaintFrame() override { ++repaints; }
    QObject *tileObject(IDPWidget *t) const override { return tile(t); }
    QRect tileGeometry(IDPWidget *t) const override { return tile(t)->rect; }
    void setTileGeometry(IDPWidget *t, const QRect &r) override { tile(t)->rect = r; }
    void setNormalRect(IDPWidget *t, const QRect &r) override { tile(t)->normalRect = r; }
    void setPopupHomeRect(IDPWidget *t, const QRect &r) override { tile(t)->popupHomeRect = r; }
    void requestShow(IDPWidget *t) override { tile(t)->shown = true; ++tile(t)->showRequests; }
    void requestHide(IDPWidget *t) override { tile(t)->shown = false; ++tile(t)->hideRequests; }
    bool isPoppedUp(IDPWidget *t) const override { return tile(t)->poppedUp; }
    bool isMaximized(IDPWidget *t) const override { return tile(t)->maximized; }
    void showDropHighlight(IDPWidget *t) override { tile(t)->highlighted = true; }
    void clearDropHighlight(IDPWidget *t) override { tile(t)->highlighted = false; }
    ISite *firstSite(IDPWidget *t) const override { return tile(t)->site; }
    int firstChannel(IDPWidget *t) const override { return tile(t)->channel; }
    bool firstSiteKey(IDPWidget *t, quint64 &key) const override;
    bool isPlayback(IDPWidget *t) const override { return tile(t)->playback; }
    void setBottomText(IDPWidget *t, int item, const QString &text) override
    {
        // Text for other items is dropped.
        if (item == 0)
            tile(t)->bottomText0 = text;
    }

    QSize size;
    QWidget *page = nullptr;
    int repaints = 0;

private:
    // Held by pointer so that growth of the vector leaves the addresses already handed out
    // unchanged.
    std::vector<std::unique_ptr<FakeTile>> tiles;
    // Tokens are kept until the host goes, so no address is reused and each stays a distinct key
    // in siteKeys.
    std::vector<std::unique_ptr<char>> siteTokens;
    QHash<ISite *, quint64> siteKeys;
};

// Settings the grid reads, set for one test and restored after it.
class GridSettingsScope
{
public:
    GridSettingsScope(int left, int right, int top, int bottom, int cellSpace, int screenRatio);
    ~GridSettingsScope();

private:
    // Left, right, top, bottom, cell space, screen ratio: constructor and destructor both rely on
    // this order.
    int saved[6];
};

// Readable values in test failures.
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QSize &s, std::ostream *os)
{
    *os << "QSize(" << s.width() << ", " << s.height() << ")";
}
inline void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << "QPoint(" << p.x() << ", " << p.y() << ")";
}

/*
 * Builds a grid model over fake hosts and translates between letter pictures and tiles, so a test
 * can place "A.\n.B", edit the grid and compare the new picture with a string. A letter is an
 * index into the tiles made at construction; the default six are A to F. No area is set and no
 * relayout run here, so tests that read rectangles do both first.
 */
#pragma once
// A grid model over a fake page with opaque tiles named A, B, C, ...

#include <QList>
#include <QString>

#include "Configuration.h"
#include "FakeGridHost.h"
#include "FakeLayoutHost.h"
#include "GridInvariants.h"
#include "OCDisplayLayout.h"

struct TileGrid {
    explicit TileGrid(int rows = 0, int cols = 0, int tileCount = 6) : layout(nullptr, &host)
    {
        for (int k = 0; k < tileCount; ++k)
            tiles.append(FakeGridHost::id(host.makeTile()));
        layout.setLayoutHost(&layoutHost);
        layout.addRows(rows);
        layout.addColumns(cols);
    }
    IDPWidget *t(char name) const { return tiles.at(name - 'A'); }
    FakeTile *fake(char name) const { return FakeGridHost::tile(t(name)); }
    QString picture() const { return gridPicture(layout, tiles); }
    QString invariants() const { return checkGridInvariants(layout); }
    // Puts one-cell tiles by a picture such as "A.B\n..C": capital letters only.
    void place(const char *picture)
    {
        int r = 0, c = 0;
        for (const char *p = picture; *p; ++p) {
            if (*p == '\n') {
                ++r;
                c = 0;
                continue;
            }
            if (*p >= 'A' && *p <= 'Z')
                layout.setCellWidget(t(*p), r, c);
            ++c;
        }
    }

    FakeGridHost host;
    FakeLayoutHost layoutHost;
    // Declared after both hosts, whose addresses it is given, so it is destroyed before them.
    OCDisplayLayout layout;
    QList<IDPWidget *> tiles;
};

// FREE_RESIZE for one test.
class FreeResizeScope
{
public:
    explicit FreeResizeScope(bool on) : saved(g_configuration.freeResize)
    {
        g_configuration.freeResize = on;
    }
    ~FreeResizeScope() { g_configuration.freeResize = saved; }

private:
    bool saved;
};

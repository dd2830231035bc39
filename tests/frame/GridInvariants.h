#pragma once
// The grid model's four invariants, checked from outside the model.

#include <QSet>
#include <QString>

class IDPWidget;
class OCDisplayLayout;

// Empty when the grid holds every invariant; else what is broken and where.
// `absent` lists tiles that left the grid and must appear in no cell.
QString checkGridInvariants(const OCDisplayLayout &layout,
                            const QSet<IDPWidget *> &absent = QSet<IDPWidget *>());

// One line per row, one letter per cell: '.' free, a capital letter for a home
// cell, the small letter for a covered cell, '?' for an unknown tile.
QString gridPicture(const OCDisplayLayout &layout, const QList<IDPWidget *> &tiles);

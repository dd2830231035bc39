#pragma once
// One row of the grid: its column items from left to right, owned.

#include <QList>
#include <QObject>

class OCColumnItem;

class OCRowItem : public QObject
{
    Q_OBJECT

public:
    OCRowItem() = default;
    ~OCRowItem() override;

    QList<OCColumnItem *> columns;
};

/*
 * Empties the row's column list, deleting each item it takes.
 */
#include "OCRowItem.h"

#include "OCColumnItem.h"

OCRowItem::~OCRowItem()
{
    while (!columns.isEmpty())
        delete columns.takeFirst();
}

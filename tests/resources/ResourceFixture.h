#pragma once
// The resource list and the compiled resources, loaded once for all tests.

#include "ResourceList.h"

#include <QString>
#include <QVector>

namespace resourcetest {

// The list as read from the source tree; the tests fail on a list error.
const ResourceList &resourceList();

// Registers the compiled resources (once).
void initResources();

// Shipped pictures of the list, in list order.
QVector<ResourceEntry> pictures();

} // namespace resourcetest

/*
 * Backs the resource tests with one parsed list, kept in a function-local static that is filled on
 * the first call and that pictures() filters into a copy the caller owns.
 */
#include "ResourceFixture.h"

#include "OplayerResources.h"

namespace resourcetest {

const ResourceList &resourceList()
{
    static const ResourceList list = readResourceList(QStringLiteral(OPLAYER_RESOURCE_LIST));
    return list;
}

void initResources()
{
    oplayerInitResources();
}

QVector<ResourceEntry> pictures()
{
    QVector<ResourceEntry> result;
    for (const ResourceEntry &entry : resourceList().entries) {
        if (entry.isShipped() && entry.isPicture())
            result.append(entry);
    }
    return result;
}

} // namespace resourcetest

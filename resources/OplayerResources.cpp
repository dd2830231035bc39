#include "OplayerResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerOplayerResources()
{
    Q_INIT_RESOURCE(oplayer_resources);
}

void oplayerInitResources()
{
    static std::once_flag once;
    std::call_once(once, registerOplayerResources);
}

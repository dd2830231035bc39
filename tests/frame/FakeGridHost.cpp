/*
 * Makes the tiles and site tokens that grid tests work with and swaps the global grid settings in
 * and out. A key given to site() comes back through firstSiteKey() once the token is put in a
 * tile's site field.
 */
#include "FakeGridHost.h"

#include "Configuration.h"

FakeTile *FakeGridHost::makeTile()
{
    tiles.push_back(std::make_unique<FakeTile>());
    return tiles.back().get();
}

ISite *FakeGridHost::site(quint64 key)
{
    siteTokens.push_back(std::make_unique<char>());
    // The byte only lends a unique address; no ISite object lives there.
    ISite *s = reinterpret_cast<ISite *>(siteTokens.back().get());
    siteKeys.insert(s, key);
    return s;
}

bool FakeGridHost::firstSiteKey(IDPWidget *t, quint64 &key) const
{
    ISite *s = tile(t)->site;
    // On false, key keeps the caller's value.
    if (!s || !siteKeys.contains(s))
        return false;
    key = siteKeys.value(s);
    return true;
}

GridSettingsScope::GridSettingsScope(int left, int right, int top, int bottom, int cellSpace,
                                     int screenRatio)
    : saved{g_configuration.leftSpace, g_configuration.rightSpace, g_configuration.topSpace,
            g_configuration.bottomSpace, g_configuration.cellSpace, g_configuration.screenRatio}
{
    // saved was filled before this body runs, so it holds the previous settings.
    g_configuration.leftSpace = left;
    g_configuration.rightSpace = right;
    g_configuration.topSpace = top;
    g_configuration.bottomSpace = bottom;
    g_configuration.cellSpace = cellSpace;
    g_configuration.screenRatio = screenRatio;
}

GridSettingsScope::~GridSettingsScope()
{
    g_configuration.leftSpace = saved[0];
    g_configuration.rightSpace = saved[1];
    g_configuration.topSpace = saved[2];
    g_configuration.bottomSpace = saved[3];
    g_configuration.cellSpace = saved[4];
    g_configuration.screenRatio = saved[5];
}

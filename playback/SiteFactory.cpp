#include "ISite.h"

bool createSite(ISite **out, int kind, int displayMode, int reserved)
{
    // TEMPORARY: the file site (CSSFFileSite) is not built yet, so no kind
    // makes a site. Its arrival replaces this body with: kind 2 ->
    // new CSSFFileSite, siteType 2, displayMode and reservedValue set,
    // *out = it, true; any other kind false.
    Q_UNUSED(out);
    Q_UNUSED(kind);
    Q_UNUSED(displayMode);
    Q_UNUSED(reserved);
    return false;
}

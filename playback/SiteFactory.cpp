/*
 * Creates file sites only; the caller owns the new object, and on refusal *out is left untouched.
 */
#include "ISite.h"

#include "CSSFFileSite.h"

bool createSite(ISite **out, int kind, int displayMode, int reserved)
{
    if (kind != SITE_TYPE_FILE || out == nullptr)
        return false;
    auto *site = new CSSFFileSite;
    site->siteType = SITE_TYPE_FILE;
    site->displayMode = displayMode;
    site->reservedValue = reserved;
    *out = site;
    return true;
}

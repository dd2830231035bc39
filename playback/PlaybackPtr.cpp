/*
 * Turns the out-parameter factories for sites and export writers into owning handles; a factory's
 * refusal becomes a null handle.
 */
#include "PlaybackPtr.h"

SitePtr makeSite(int kind, int displayMode, int reserved)
{
    ISite *created = nullptr;
    if (!createSite(&created, kind, displayMode, reserved))
        return nullptr;
    return SitePtr(created);
}

ExportPtr makeExport(int type)
{
    IExport *created = nullptr;
    if (!createExport(&created, type))
        return nullptr;
    return ExportPtr(created);
}

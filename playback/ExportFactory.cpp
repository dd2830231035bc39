/*
 * Turns an export type into a new writer, which the caller must delete.
 */
#include "CAVI_Core.h"
#include "CMP4_Core.h"
#include "IExport.h"

bool createExport(IExport **out, int type)
{
    if (out == nullptr)
        return false;
    switch (type) {
    case IExport::TYPE_MP4:
        *out = new CMP4_Core;
        return true;
    case IExport::TYPE_AVI:
        *out = new CAVI_Core;
        return true;
    // An unknown type leaves *out unchanged.
    default:
        return false;
    }
}

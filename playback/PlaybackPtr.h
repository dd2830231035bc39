#pragma once
// Owning handles for sites, video decoders and export writers (see
// EnginePtr.h). A decoder handle closes the decoder before it releases it.

#include "EnginePtr.h"
#include "IExport.h"
#include "ISite.h"
#include "IVCodec.h"

#include <memory>

using SitePtr = EnginePtr<ISite>;
using ExportPtr = EnginePtr<IExport>;

struct VCodecDeleter {
    void operator()(IVCodec *p) const
    {
        p->close();
        destroyVCodec(&p);
    }
};
using VCodecPtr = std::unique_ptr<IVCodec, VCodecDeleter>;

// Makes a site of that kind (see createSite); null when the kind makes none.
SitePtr makeSite(int kind, int displayMode, int reserved);
// Makes an export writer of that type (see createExport); null for another type.
ExportPtr makeExport(int type);

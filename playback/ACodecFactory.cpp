/*
 * Creates the codec object for a type number from 0 to 5 and deletes it again. The caller owns the
 * object between the two calls.
 */
#include "IACodec.h"

#include "ACodecAdpcmHi.h"
#include "ACodecG711Alaw.h"
#include "ACodecG711Ulaw.h"
#include "ACodec_FFMpeg_Core.h"
#include "CAdpcmDecoder.h"
#include "CG723Coder.h"

bool createACodec(IACodec **out, int type)
{
    if (!out)
        return false;
    IACodec *codec = nullptr;
    switch (type) {
    case 0: codec = new ACodec_FFMpeg_Core; break;
    case 1: codec = new CG723Coder; break;
    case 2: codec = new CAdpcmDecoder; break;
    case 3: codec = new ACodecAdpcmHi; break;
    case 4: codec = new ACodecG711Alaw; break;
    case 5: codec = new ACodecG711Ulaw; break;
    // *out stays as it was for an unknown type, so only the return value tells.
    default: return false;
    }
    *out = codec;
    return true;
}

bool destroyACodec(IACodec **p)
{
    if (!p)
        return false;
    // Deleting null does nothing, so a second call on the same cleared pointer has no effect.
    delete *p;
    *p = nullptr;
    return true;
}

#include "IVCodec.h"
#include "VCodecFFMpeg_Hw.h"
#include "VCodecFFMpeg_Sw.h"

bool createVCodec(IVCodec **out, int kind)
{
    if (!out)
        return false;
    switch (kind) {
    case VCODEC_SOFTWARE: *out = new VCodecFFMpeg_Sw; return true;
    case VCODEC_HARDWARE: *out = new VCodecFFMpeg_Hw; return true;
    default: return false;
    }
}

bool destroyVCodec(IVCodec **p)
{
    if (p && *p)
        delete *p;
    return true;
}

IVCodec *openVideoDecoder(bool hardwareFirst, int codecKind)
{
    IVCodec *codec = nullptr;
    if (hardwareFirst && (codecKind == 0 || codecKind == 1)) {
        createVCodec(&codec, VCODEC_HARDWARE);
        if (codec->open(codecKind))
            return codec;
        codec->close();
        destroyVCodec(&codec);
        codec = nullptr;
    }
    // Kind 2 is the encoder, which decodes nothing: only the decoder kinds open.
    if (codecKind != 0 && codecKind != 1)
        return nullptr;
    createVCodec(&codec, VCODEC_SOFTWARE);
    if (codec->open(codecKind))
        return codec;
    codec->close();
    destroyVCodec(&codec);
    return nullptr;
}

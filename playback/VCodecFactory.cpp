/*
 * Makes and destroys decoders behind the IVCodec interface, and chooses between hardware and
 * software by trying to open them. createVCodec hands out an unopened object, openVideoDecoder one
 * that is open; the caller owns either.
 */
#include "IVCodec.h"
#include "PlaybackPtr.h"
#include "VCodecFFMpeg_Hw.h"
#include "VCodecFFMpeg_Sw.h"

// An unknown kind returns false and leaves *out as it was.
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

IVCodec *openVideoDecoder(bool hardwareFirst, int codecKind, int slicesPerPicture)
{
    // Kind 2 is the encoder, which decodes nothing: only the decoder kinds open.
    if (codecKind != 0 && codecKind != 1)
        return nullptr;
    if (hardwareFirst) {
        // Holds the attempt: if open fails, the object is destroyed at the end of this block,
        // before the software decoder is made.
        VCodecPtr hardware(new VCodecFFMpeg_Hw);
        hardware->setSlicesPerPicture(slicesPerPicture);
        if (hardware->open(codecKind))
            return hardware.release();
    }
    VCodecPtr software(new VCodecFFMpeg_Sw);
    software->setSlicesPerPicture(slicesPerPicture);
    if (software->open(codecKind))
        return software.release();
    return nullptr;
}

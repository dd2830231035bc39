#include "Platform.h"

namespace platform {

const char *hardwareDecoderDeviceType()
{
    // VA-API is the one decoding API that Linux drivers of every GPU vendor offer.
    return "vaapi";
}

} // namespace platform

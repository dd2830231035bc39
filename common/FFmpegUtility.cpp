/*
 * Checks that FFmpeg offers the needed video decoders and creates the utility object.
 */
#include "FFmpegUtility.h"

#include <QtDebug>

extern "C" {
#include <libavcodec/avcodec.h>
}

bool CFFmpegUtility::initialize()
{
    bool ok = true;
    for (const AVCodecID id : {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC}) {
        if (!avcodec_find_decoder(id)) {
            qWarning("FFmpeg has no %s decoder; such recordings cannot be played",
                     avcodec_get_name(id));
            // The loop goes on, so when both decoders are missing both are logged before false is
            // returned.
            ok = false;
        }
    }
    return ok;
}

void CFFmpegUtility::reserved()
{
}

bool createUtility(IUtility **out, int kind)
{
    if (!out || kind != 0)
        return false;
    *out = new CFFmpegUtility;
    return true;
}

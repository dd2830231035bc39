#pragma once
// Mu-law PCM through FFmpeg's decoder (codec type 0).

#include "ACodecOutput.h"
#include "FFmpegHandles.h"
#include "IACodec.h"

class ACodec_FFMpeg_Core : public IACodec
{
public:
    ~ACodec_FFMpeg_Core() override { close(); }

    // Type 0 only; channels and sampleRate must be what the decoder accepts.
    bool open(int type, int bitsPerSample, int sampleRate, int channels) override;
    // False before open. When the decoder could not be opened, or gives
    // nothing for the packet, true with no output. gotFrame tells whether
    // a frame came out.
    bool decode(AUDIOFRAME *frame) override;
    bool encode(AUDIOFRAME *frame) override;
    bool close() override;

private:
    const AVCodec *m_codec = nullptr;
    ffhandles::CodecContextPtr m_context;
    ffhandles::FramePtr m_frame;
    ffhandles::PacketPtr m_packet;
    bool m_opened = false;
    ACodecOutput m_output;
};

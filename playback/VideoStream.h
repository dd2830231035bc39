#pragma once
// The record a decode call works on: one compressed packet in, at most one
// RGBA picture out. It owns nothing: the input belongs to the caller, the
// picture to the decoder (valid until the decoder's next decode or close).

#include <cstdint>

struct AVFrame;

struct VIDEOSTREAM {
    virtual ~VIDEOSTREAM() = default;

    // In.
    const uint8_t *data = nullptr; // compressed packet (one access unit)
    int length = 0;                // bytes at data
    uint8_t hevc = 0;              // the packet's H.265 flag

    // Out.
    uint8_t *planes[3] = {nullptr, nullptr, nullptr}; // RGBA picture in planes[0]
    int lineSizes[3] = {0, 0, 0};
    int width = 0;      // 0 when no picture resulted
    int height = 0;     // 0 when no picture resulted
    int gotPicture = 0; // non-zero when a picture resulted
    int result = 0;     // the decoder's return value
    // The decoder did not decode the packet whole: it refused it, logged
    // damage while decoding it, or a picture it gave was concealed or
    // flagged corrupt (AVFrame decode_error_flags, AV_FRAME_FLAG_CORRUPT).
    int damaged = 0;
    // The decoder gave a picture for the packet (converted or not).
    int pictureCame = 0;
    int pixelFormat = 0; // always AV_PIX_FMT_RGBA once a picture resulted
    int byteSize = 0;   // width * height * 4
    // The decoder's picture the RGBA came from, in its own format and size
    // (valid as long as the RGBA); null for pictures not from a decoder.
    const AVFrame *decoded = nullptr;

    // Added by the decode worker before it feeds an export writer.
    int time = 0;        // hhmmss
    int date = 0;        // yyyymmdd
    int millisecond = 0;
};

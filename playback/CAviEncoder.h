#pragma once
// Encodes RGBA or decoded pictures into a video file with libavcodec / libavformat: the
// container is chosen by a file name, its default video codec encodes
// (MPEG-4 part 2 for AVI). Pictures are scaled to the recording size the
// caller read from the settings (RECORDING_WIDTH / RECORDING_HEIGHT) and hands
// in at construction: the encoder, which runs on a decode thread, reads no
// settings itself.

#include "FFmpegHandles.h"

#include <cstdint>
#include <string>

class CAviEncoder
{
public:
    // The configured output size; -1 (or anything below 1) keeps the
    // picture's size.
    CAviEncoder(int recordingWidth, int recordingHeight)
        : recordingWidth(recordingWidth), recordingHeight(recordingHeight) {}
    ~CAviEncoder();
    CAviEncoder(const CAviEncoder &) = delete;
    CAviEncoder &operator=(const CAviEncoder &) = delete;

    // inputMode 1: top-down RGBA, the only mode.
    void init(int inputMode);
    // Writes to fileName; the container is the one nameForFormat asks for,
    // at rate pictures a second (30000/1001 kept exact). False (nothing
    // open) when the file, encoder or header fails.
    bool open(const std::string &fileName, const std::string &nameForFormat, int width, int height,
              AVRational rate);
    // False when nothing is open, the picture is unusable or a write failed.
    bool writePicture(int width, int height, const uint8_t *pixels);
    // The same from a decoder's picture in its own format and size, scaled
    // once into the encoder's picture; overlay, when set, is drawn into that
    // copy (the decoder's picture stays as it is).
    bool writeDecoded(const AVFrame *picture, const std::string *overlay);
    // Sends the last picture again count times (each one frame later);
    // false when none was written yet or a write failed.
    bool repeatLast(int count);
    // Pictures sent so far.
    int64_t written() const { return nextPts; }
    // Drains the encoder and finishes the file; false when a write failed.
    // Safe to call when nothing is open.
    bool close();
    // Bytes written so far.
    int64_t size() const;
    // The FFmpeg error code of the last failed file operation (AVERROR(ENOSPC)
    // for a full disk); 0 when none failed since open.
    int error() const { return lastError; }
    int width() const { return encodeWidth; }
    int height() const { return encodeHeight; }

private:
    // Writes every packet the encoder has ready; flush drains it to the end.
    bool writePackets();
    // Sends the encoder's picture (filled by the caller) and writes what comes out.
    bool encodeFrame();
    // The cached scaler from width x height in format to the encoder's picture.
    bool prepareScaler(int width, int height, int format);
    void release();

    const int recordingWidth;
    const int recordingHeight;
    std::string fileName;
    const AVOutputFormat *format = nullptr;
    ffhandles::OutputPtr output;
    AVStream *stream = nullptr;
    ffhandles::CodecContextPtr encoder;
    ffhandles::FramePtr frame;          // encoding size, the encoder's pixel format
    ffhandles::PacketPtr packet;
    ffhandles::ScalerPtr scaler;
    int encodeWidth = 0, encodeHeight = 0;
    int sourceWidth = 0, sourceHeight = 0;
    int inputMode = 1;
    int64_t nextPts = 0;                // frames sent so far
    bool headerWritten = false;
    int lastError = 0;
};

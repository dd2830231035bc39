#pragma once
// Converts decoded pictures to packed RGBA at a chosen size. The scaler and
// the picture buffer are kept between pictures and rebuilt only when the
// source size, source format or output size changes.

#include "FFmpegHandles.h"

#include <cstdint>

struct VIDEOSTREAM;

class RgbaConverter {
public:
    RgbaConverter() = default;
    RgbaConverter(const RgbaConverter &) = delete;
    RgbaConverter &operator=(const RgbaConverter &) = delete;

    // Converts source (in system memory, in its own pixel format) to
    // width x height RGBA, bilinear. False when the source has no picture or
    // the conversion cannot be set up.
    bool convert(const AVFrame *source, int width, int height);
    // Describes the last converted picture in the record (sets gotPicture).
    void describe(VIDEOSTREAM *stream) const;
    // Frees scaler and buffer.
    void reset();

private:
    ffhandles::ScalerPtr scaler;
    ffhandles::MemoryPtr buffer;
    int builtWidth = 0;   // output size the buffer was built for
    int builtHeight = 0;
    int sourceWidth = -1; // source the scaler was built for
    int sourceHeight = -1;
    int sourceFormat = -1;
};

// The size a decoder outputs: the requested size, else (0 or less in either
// value) the picture's own size.
void effectiveOutputSize(int requestedWidth, int requestedHeight, int pictureWidth,
                         int pictureHeight, int *width, int *height);
// Lowers a requested output dimension to an even number when 2 or more;
// 0 and 1 stay, anything below 0 becomes 0.
int evenOutputDimension(int value);

#pragma once
// Encodes a synthetic moving picture (channel number and frame counter drawn
// as digit blocks) into one access unit per picture with libx264/libx265.

#include "RecGen.h"

#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace recgen {

struct AccessUnit {
    QByteArray data;
    bool key = false;
};

class VideoEncoder {
public:
    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    bool open(const VideoOptions &options, int channel, QString *error);
    // Encodes `count` pictures numbered from `firstFrame`; returns them in order.
    bool encode(int firstFrame, int count, QVector<AccessUnit> &out, QString *error);

private:
    void drawPicture(int frameNumber);
    bool drain(QVector<AccessUnit> &out, QString *error);

    struct CodecContextDeleter { void operator()(AVCodecContext *c) const; };
    struct FrameDeleter { void operator()(AVFrame *f) const; };
    struct PacketDeleter { void operator()(AVPacket *p) const; };
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context_;
    std::unique_ptr<AVFrame, FrameDeleter> frame_;
    std::unique_ptr<AVPacket, PacketDeleter> packet_;
    VideoOptions options_;
    int channel_ = 0;
};

} // namespace recgen

#pragma once
// Helpers of the audio codec tests: run a codec, run the reference decoders
// (ffmpeg, Python's audioop), compare sample runs.

#include "IACodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace acodectest {

using Samples = std::vector<int16_t>;

struct Decoded
{
    bool ok = false;
    Samples samples;
    int outputLength = 0;
};

// Makes, opens (8000 Hz mono), runs once and releases a codec of `type`.
Decoded decodeOnce(int type, const QByteArray &input);

Samples toSamples(const QByteArray &pcm);
QByteArray toBytes(const Samples &samples);
QByteArray randomBytes(int count, uint32_t seed);
// A sum of two sines, 8000 Hz.
Samples tone(int count, double amplitude);

// ffmpeg with the given input options reading stdin, writing s16le mono to stdout.
// Empty when ffmpeg failed (the failure is recorded as a test failure).
QByteArray ffmpegToPcm(const QStringList &inputOptions, const QByteArray &input);
// ffmpeg reading s16le mono 8000 Hz from stdin, writing with the given output options.
QByteArray ffmpegFromPcm(const QStringList &outputOptions, const QByteArray &pcm);
// Runs a Python script with audioop imported (warnings silenced) on stdin;
// its stdout, or empty after a recorded failure.
QByteArray pythonAudioop(const QString &body, const QByteArray &input);

double snrDb(const Samples &reference, const Samples &test);

} // namespace acodectest

/*
 * Shared tools for the codec tests: a single decode through a fresh codec, conversion between
 * samples and little-endian bytes, repeatable test signals, and reference results from FFmpeg and
 * Python. The outside programs receive their input on standard input and return raw data on
 * standard output, so no temporary files are named here. When one fails, the current test is
 * marked as failed and an empty array is returned, so callers should check the size before
 * indexing.
 */
#include "ACodecTestHelpers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace acodectest {

// Every call creates and destroys its own codec, so no decoder state passes from one call to the
// next. The result of open is not recorded; ok is the result of decode alone.
Decoded decodeOnce(int type, const QByteArray &input)
{
    Decoded result;
    IACodec *codec = nullptr;
    if (!createACodec(&codec, type)) {
        ADD_FAILURE() << "no codec of type " << type;
        return result;
    }
    codec->open(type, 16, 8000, 1);
    AUDIOFRAME frame;
    frame.input = reinterpret_cast<const uint8_t *>(input.constData());
    frame.inputLength = input.size();
    result.ok = codec->decode(&frame);
    result.outputLength = frame.outputLength;
    // The samples are copied out before close and destroyACodec, so nothing refers to the codec's
    // output afterwards.
    if (frame.outputLength > 0)
        result.samples = toSamples(QByteArray(reinterpret_cast<const char *>(frame.output), frame.outputLength));
    codec->close();
    destroyACodec(&codec);
    return result;
}

Samples toSamples(const QByteArray &pcm)
{
    // The division drops an odd byte at the end.
    Samples samples(static_cast<size_t>(pcm.size()) / 2);
    // The casts to uint8_t prevent sign extension, which would let a low byte of 0x80 or more
    // overwrite the high one. Bytes 0x2E, 0xFB give 0xFB2E, which is -1234.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(uint8_t(pcm[int(2 * i)]) | (uint8_t(pcm[int(2 * i + 1)]) << 8));
    return samples;
}

QByteArray toBytes(const Samples &samples)
{
    QByteArray bytes;
    bytes.reserve(int(samples.size() * 2));
    for (int16_t s : samples) {
        bytes.append(char(uint16_t(s) & 0xFF));
        bytes.append(char(uint16_t(s) >> 8));
    }
    return bytes;
}

QByteArray randomBytes(int count, uint32_t seed)
{
    // The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes everywhere,
    // and a shorter count gives the beginning of a longer one.
    std::mt19937 rng(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(rng() & 0xFF);
    return bytes;
}

Samples tone(int count, double amplitude)
{
    Samples samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = i / 8000.0;
        // The weights add up to 1, so the sum never exceeds the amplitude, and any amplitude up to
        // 32767 fits into 16 bits.
        const double v = 0.7 * std::sin(2 * M_PI * 440 * t) + 0.3 * std::sin(2 * M_PI * 1250 * t);
        samples[size_t(i)] = static_cast<int16_t>(std::lround(amplitude * v));
    }
    return samples;
}

static QByteArray runFfmpeg(const QStringList &arguments, const QByteArray &input)
{
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    args += arguments;
    const auto r = testsupport::runProcess(QStringLiteral("ffmpeg"), args, input);
    if (r.exitCode != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << r.standardError.toStdString();
        return {};
    }
    return r.standardOutput;
}

QByteArray ffmpegToPcm(const QStringList &inputOptions, const QByteArray &input)
{
    // FFmpeg applies options to the next file named, so the ones describing the input must stand
    // before -i and those for the output after it.
    QStringList args = inputOptions;
    args << "-i" << "pipe:0" << "-f" << "s16le" << "-ac" << "1" << "pipe:1";
    return runFfmpeg(args, input);
}

QByteArray ffmpegFromPcm(const QStringList &outputOptions, const QByteArray &pcm)
{
    QStringList args{"-f", "s16le", "-ar", "8000", "-ac", "1", "-i", "pipe:0"};
    args += outputOptions;
    args << "pipe:1";
    return runFfmpeg(args, pcm);
}

QByteArray pythonAudioop(const QString &body, const QByteArray &input)
{
    // The filter comes before the import because audioop is deprecated and may warn when loaded.
    // The body can use data, out and struct, which are set up here.
    const QString script = QStringLiteral(
        "import sys, warnings\n"
        "warnings.simplefilter('ignore')\n"
        "import audioop, struct\n"
        "data = sys.stdin.buffer.read()\n"
        "out = sys.stdout.buffer\n") + body;
    const auto r = testsupport::runPython(script, {}, input);
    if (r.exitCode != 0) {
        ADD_FAILURE() << "python failed: " << r.standardError.toStdString();
        return {};
    }
    return r.standardOutput;
}

double snrDb(const Samples &reference, const Samples &test)
{
    double signal = 0, noise = 0;
    // Only the common length is compared, so callers check the sizes themselves.
    const size_t n = std::min(reference.size(), test.size());
    for (size_t i = 0; i < n; ++i) {
        signal += double(reference[i]) * reference[i];
        const double d = double(reference[i]) - test[i];
        noise += d * d;
    }
    // Equal signals would divide by zero, so they get a value above any threshold. Two empty
    // inputs also end up here.
    if (noise == 0)
        return 1e9;
    // Noise with a hundredth of the signal's energy gives 20 dB, and equal energies give 0 dB.
    return 10 * std::log10(signal / noise);
}

} // namespace acodectest

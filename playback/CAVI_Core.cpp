#include "CAVI_Core.h"

#include "CAviEncoder.h"
#include "Configuration.h"

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr int64_t kMaxLostSeconds = 3600;

} // namespace

CAVI_Core::CAVI_Core() = default;

CAVI_Core::~CAVI_Core()
{
    if (!closed)
        close();
}

bool CAVI_Core::open(const EXPORTPARAMS &params)
{
    if (!closed)
        close();
    path = params.path;
    width_ = params.width;
    height_ = params.height;
    rateNumerator = params.fps > 0 ? params.fps : 0;
    rateDenominator = 1;
    started = false;
    startMs = EXPORTFRAME::kNoTime;
    lastSlot = -1;
    slotShift = 0;
    // Taken now so that an unusable folder is reported at once.
    if (!file.beginRun("AVI", path))
        return false;
    recordingWidth = g_configuration.recordingWidth;
    recordingHeight = g_configuration.recordingHeight;
    newEncoder();
    closed = false;
    return true;
}

bool CAVI_Core::close()
{
    if (closed)
        return true;
    closed = true;
    // An export that never got a picture made no file: not a success.
    const bool ok = started ? finishFile() : file.keptAny();
    if (!ok && file.failure() == EXPORT_FAILURE_NONE)
        file.noPicture();
    started = false;
    encoder.reset();
    file.discard(); // no picture ever came
    return ok;
}

void CAVI_Core::discard()
{
    closed = true;
    started = false;
    // Released without its trailer: the file is removed anyway.
    encoder.reset();
    file.discardRun();
}

int64_t CAVI_Core::fileSize()
{
    return encoder ? encoder->size() : 0;
}

void CAVI_Core::fileRate(const EXPORTFRAME &frame, int *numerator, int *denominator)
{
    if (frame.rateNumerator > 0 && frame.rateDenominator > 0) {
        AVRational rate{frame.rateNumerator, frame.rateDenominator};
        av_reduce(&rate.num, &rate.den, rate.num, rate.den, INT_MAX);
        if (av_cmp_q(rate, AVRational{30, 1}) > 0)
            rate = rate.den == 1001 ? AVRational{30000, 1001} : AVRational{30, 1};
        *numerator = rate.num;
        *denominator = rate.den;
        return;
    }
    *numerator = frame.fps > 0 ? std::min(frame.fps, 30) : 30;
    *denominator = 1;
}

int64_t CAVI_Core::slotOf(int64_t timeMs) const
{
    return av_rescale_rnd(timeMs - startMs, rateNumerator, int64_t(rateDenominator) * 1000, AV_ROUND_NEAR_INF)
           - slotShift;
}

bool CAVI_Core::fillUpTo(int64_t slot, int frameWidth, int frameHeight)
{
    int64_t count = slot - lastSlot - 1;
    if (count <= 0)
        return true;
    bool ok = true;
    if (lastSlot < 0) {
        // Nothing of this file before: a blank picture, no picture of
        // another time.
        const std::vector<uint8_t> blank(size_t(frameWidth) * size_t(frameHeight) * 4, 0);
        ok = encoder->writePicture(frameWidth, frameHeight, blank.data());
        --count;
    }
    if (ok && count > 0)
        ok = encoder->repeatLast(int(count));
    if (!ok) {
        fail("cannot write a picture");
        return false;
    }
    lastSlot = slot - 1;
    return true;
}

bool CAVI_Core::writeFrame(const EXPORTFRAME &frame)
{
    if (closed || frame.width <= 0 || frame.height <= 0)
        return false;
    if (frame.picture == nullptr
        && (frame.data == nullptr || int64_t(frame.length) < int64_t(frame.width) * frame.height * 4))
        return false;
    const bool timed = frame.timeMs != EXPORTFRAME::kNoTime;
    // A picture not later than the last one written: never back in time,
    // never twice.
    if (started && timed && startMs != EXPORTFRAME::kNoTime && slotOf(frame.timeMs) <= lastSlot)
        return false;
    if (started && (frame.width != width_ || frame.height != height_)) {
        // The file's last picture stands until this one's time.
        if (timed && startMs != EXPORTFRAME::kNoTime
            && !fillUpTo(std::min(slotOf(frame.timeMs), lastSlot + 1 + maxFill()), width_, height_))
            return false;
        if (!finishFile())
            return false;
        if (!file.create(path)) {
            fail("cannot create the continuation file");
            return false;
        }
        newEncoder();
    }
    // Without a rate from the caller the recording's goes into the header.
    if (rateNumerator <= 0 || rateDenominator <= 0)
        fileRate(frame, &rateNumerator, &rateDenominator);
    if (!started) {
        if (!startFile(frame.width, frame.height))
            return false;
        // A file begins at its first picture's time, or earlier by the time
        // lost since the recording's start (a blank picture stands for it).
        lastSlot = -1;
        slotShift = 0;
        startMs = timed ? frame.timeMs - std::max(0, frame.lostMs) : EXPORTFRAME::kNoTime;
    }
    int64_t slot = lastSlot + 1;
    if (timed) {
        if (startMs == EXPORTFRAME::kNoTime) {
            // The file's earlier pictures came without times: this one goes on from them.
            startMs = frame.timeMs;
            slotShift = -(lastSlot + 1);
        }
        slot = slotOf(frame.timeMs);
    } else if (frame.lostMs > 0) {
        // A constant rate: the last picture stands for the lost time, so
        // that this one and every later one keep their time. The frame
        // itself takes the last slot of the gap.
        const int64_t gap = (int64_t(frame.lostMs) * rateNumerator + int64_t(rateDenominator) * 500)
                            / (int64_t(rateDenominator) * 1000);
        slot += std::max<int64_t>(0, lastSlot >= 0 ? gap - 1 : gap);
    }
    // A gap beyond what is filled: the pictures after it keep their
    // distance from this one.
    if (slot - lastSlot - 1 > maxFill()) {
        const int64_t excess = slot - lastSlot - 1 - maxFill();
        slot -= excess;
        if (timed)
            slotShift += excess;
    }
    if (!fillUpTo(slot, frame.width, frame.height))
        return false;
    const bool written = frame.picture != nullptr ? encoder->writeDecoded(frame.picture, frame.overlay)
                                                  : encoder->writePicture(frame.width, frame.height, frame.data);
    if (!written) {
        fail("cannot write a picture");
        return false;
    }
    lastSlot = slot;
    return true;
}

int64_t CAVI_Core::maxFill() const
{
    // A gap is one file's damage or a pause in the recording: far less than an hour.
    return av_rescale(kMaxLostSeconds, rateNumerator, std::max(1, rateDenominator));
}

bool CAVI_Core::startFile(int frameWidth, int frameHeight)
{
    width_ = frameWidth;
    height_ = frameHeight;
    // The temporary name has another extension: the container follows the
    // name the file will have.
    if (!encoder->open(file.temporaryPath(), path, width_, height_, AVRational{rateNumerator, rateDenominator})) {
        fail("cannot start the file");
        return false;
    }
    started = true;
    return true;
}

bool CAVI_Core::finishFile()
{
    started = false;
    if (!encoder->close()) {
        fail("cannot finish the file");
        return false;
    }
    if (!file.commitNext()) {
        fail("cannot rename the finished file");
        return false;
    }
    return true;
}

void CAVI_Core::newEncoder()
{
    encoder.reset(new CAviEncoder(recordingWidth, recordingHeight));
    encoder->init(1);
}

void CAVI_Core::fail(const char *what)
{
    file.fail(what, encoder ? ExportFile::errnoOf(encoder->error()) : 0);
    encoder.reset();
    started = false;
    closed = true;
}

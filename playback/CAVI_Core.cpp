#include "CAVI_Core.h"

#include "CAviEncoder.h"
#include "Configuration.h"

#include <algorithm>
#include <vector>

namespace {

// A gap is one file's damage: far less than an hour.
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
    fps = params.fps > 0 ? params.fps : 0;
    started = false;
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

bool CAVI_Core::writeFrame(const EXPORTFRAME &frame)
{
    if (closed || frame.width <= 0 || frame.height <= 0)
        return false;
    if (frame.picture == nullptr
        && (frame.data == nullptr || int64_t(frame.length) < int64_t(frame.width) * frame.height * 4))
        return false;
    if (started && (frame.width != width_ || frame.height != height_)) {
        if (!finishFile())
            return false;
        if (!file.create(path)) {
            fail("cannot create the continuation file");
            return false;
        }
        newEncoder();
    }
    // Without a rate from the caller the recording's goes into the header.
    if (fps <= 0)
        fps = frame.fps > 0 ? frame.fps : 30;
    if (!started && !startFile(frame.width, frame.height)) {
        return false;
    } else if (frame.lostMs > 0 && encoder->written() > 0) {
        // A constant rate: the last picture stands for the lost time, so
        // that this one and every later one keep their time. The frame
        // itself takes the last slot of the gap.
        const int64_t gapFrames = (int64_t(frame.lostMs) * fps + 500) / 1000;
        const int64_t repeats = std::min<int64_t>(gapFrames - 1, int64_t(fps) * kMaxLostSeconds);
        if (repeats > 0 && !encoder->repeatLast(int(repeats))) {
            fail("cannot write a picture");
            return false;
        }
    } else if (frame.lostMs > 0) {
        // Lost before the file's first picture: a blank picture stands for
        // that time (no picture of another time), so this one keeps its
        // place from the start of the recording.
        const int64_t blanks = std::min<int64_t>((int64_t(frame.lostMs) * fps + 500) / 1000,
                                                 int64_t(fps) * kMaxLostSeconds);
        if (blanks > 0) {
            const std::vector<uint8_t> blank(size_t(frame.width) * size_t(frame.height) * 4, 0);
            if (!encoder->writePicture(frame.width, frame.height, blank.data())
                || (blanks > 1 && !encoder->repeatLast(int(blanks - 1)))) {
                fail("cannot write a picture");
                return false;
            }
        }
    }
    const bool written = frame.picture != nullptr ? encoder->writeDecoded(frame.picture, frame.overlay)
                                                  : encoder->writePicture(frame.width, frame.height, frame.data);
    if (!written) {
        fail("cannot write a picture");
        return false;
    }
    return true;
}

bool CAVI_Core::startFile(int frameWidth, int frameHeight)
{
    width_ = frameWidth;
    height_ = frameHeight;
    // The temporary name has another extension: the container follows the
    // name the file will have.
    if (!encoder->open(file.temporaryPath(), path, width_, height_, fps)) {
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

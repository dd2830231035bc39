#pragma once
// AVI export writer: re-encodes the decoded pictures (the decoder's own, with
// the time overlay drawn into the encoder's copy, or RGBA with the overlay
// already drawn) through CAviEncoder. The file is made at
// the first picture; a new picture size finishes it and begins the next.

#include "ExportFile.h"
#include "IExport.h"

#include <memory>
#include <string>

class CAviEncoder;

class CAVI_Core : public IExport
{
public:
    CAVI_Core();
    ~CAVI_Core() override;

    bool open(const EXPORTPARAMS &params) override;
    bool close() override;
    void discard() override;
    bool writeFrame(const EXPORTFRAME &frame) override;
    bool isOpen() override { return !closed; }
    int width() override { return width_; }
    int height() override { return height_; }
    int64_t fileSize() override;
    int type() override { return TYPE_AVI; }
    int failure() override { return file.failure(); }

    // Export files run at 30 pictures a second at most; a recording's
    // exact rate (30000/1001, 25/1) is kept below that.
    static void fileRate(const EXPORTFRAME &frame, int *numerator, int *denominator);

private:
    bool startFile(int frameWidth, int frameHeight);
    // The slot of a time in the current file, at its rate.
    int64_t slotOf(int64_t timeMs) const;
    // Repeats the last picture (or a blank one when the file has none yet)
    // so that the next picture written takes the slot.
    bool fillUpTo(int64_t slot, int width, int height);
    // Slots a gap is filled with at most.
    int64_t maxFill() const;
    bool finishFile();
    void fail(const char *what);
    void newEncoder();

    int type_ = TYPE_AVI;
    bool closed = true;
    bool started = false;          // the encoder has a file
    std::string path;              // the first file's path
    int width_ = 0;                // the current file's picture size
    int height_ = 0;
    // The files' rate; 0/0: the first frame's recording rate.
    int rateNumerator = 0;
    int rateDenominator = 0;
    // The current file's time origin (EXPORTFRAME::timeMs of its slot 0;
    // kNoTime until a frame with a time comes) and the slot of its last
    // picture (-1: none yet).
    int64_t startMs = EXPORTFRAME::kNoTime;
    int64_t lastSlot = -1;
    // Slots taken off every time after a gap longer than the writer fills.
    int64_t slotShift = 0;
    int recordingWidth = -1;       // the settings' output size when opened
    int recordingHeight = -1;
    ExportFile file;               // the run of files; the current one's temporary name
    std::unique_ptr<CAviEncoder> encoder;
};

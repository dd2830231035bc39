#pragma once
// MP4 export writer: stores the channel's H.264 or H.265 stream as it came,
// without decoding or re-encoding, through libavformat's mp4 muxer. A file
// begins at the first IDR picture whose parameter sets are known (from the
// same packet or an earlier one); that picture is the file's first sample.

#include "ExportFile.h"
#include "FFmpegHandles.h"
#include "IExport.h"

#include <cstdint>
#include <string>
#include <vector>

class CMP4_Core : public IExport
{
public:
    CMP4_Core() = default;
    ~CMP4_Core() override;

    bool open(const EXPORTPARAMS &params) override;
    bool close() override;
    void discard() override;
    bool writeFrame(const EXPORTFRAME &frame) override;
    bool isOpen() override { return !closed; }
    int width() override { return width_; }
    int height() override { return height_; }
    int64_t fileSize() override;
    int type() override { return TYPE_MP4; }
    int failure() override { return file.failure(); }

private:
    using Bytes = std::vector<uint8_t>;

    bool haveParameterSets(bool hevc) const;
    bool startFile(const EXPORTFRAME &frame);
    // The slot of the file's clock a picture goes to: by its recording time
    // where it has one, else after the last by its duration; always after
    // the last slot written.
    int64_t slotOf(const EXPORTFRAME &frame) const;
    // Writes the sample held back, lasting up to the slot given.
    bool writeHeld(int64_t untilSlot);
    // Ends the current file and gives it its final name.
    bool finishFile();
    // A write failed (error: its FFmpeg code, 0 unknown): drops the file and
    // closes the writer.
    void fail(const char *what, int error = 0);

    int type_ = TYPE_MP4;
    bool closed = true;
    bool started = false;        // a file is being written
    std::string path;            // the first file's path
    int width_ = 0;              // the current file's picture size
    int height_ = 0;
    int codec = 0;               // codec of the current file
    int fps = 0;                 // 0: the first file's source rate

    ExportFile file;             // the run of files; the current one's temporary name
    ffhandles::OutputPtr output;
    AVStream *stream = nullptr;
    ffhandles::PacketPtr held;   // the last sample, written once its duration is known
    // The file's clock runs at the recording's rate: a sample's time is its
    // slot, round((t - t0) x rate), as in the AVI, so times rise by at least
    // one picture interval and a unit's place is its recording time.
    AVRational tick{1, 30};      // one slot
    int64_t startMs = EXPORTFRAME::kNoTime; // recording time of slot 0
    int64_t heldSlot = -1;       // the held sample's slot
    int64_t lastSlot = -1;       // the last slot taken
    int64_t lastDuration = 0;    // in slots
    // Recording time of the last picture taken, over every file of the run:
    // the same unit fed again (a key frame at a speed change) is not
    // written twice, an earlier one not at all.
    int64_t lastTimeMs = EXPORTFRAME::kNoTime;
    int carriedMs = 0;           // durations of frames that held no picture

    Bytes vps, sps, pps;         // the last parameter sets seen, without start codes
    int setsCodec = -1;          // their codec
};

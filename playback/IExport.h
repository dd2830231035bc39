#pragma once
// Export writers: the decode worker of a channel feeds one of these while an
// export runs. CMP4_Core stores the channel's compressed H.264 / H.265
// stream unchanged in an MP4 file; CAVI_Core re-encodes the decoded RGBA
// pictures into a file whose container the file name selects (MPEG-4 video
// in AVI for ".avi").
//
// Both continue in a new file when the picture size changes. Files are
// written under a temporary name beside the target and renamed at the end to
// the first free name: the path itself, then "name(1).ext", "name(2).ext" and
// so on. An existing file is never overwritten.
//
// Threads: a writer has no lock of its own; its owner serialises the calls
// (open and close on the caller's thread, writeFrame on the decode thread).

#include "DestroySite.h"

#include <cstdint>
#include <climits>
#include <string>

struct AVFrame;

// Given to IExport::open.
struct EXPORTPARAMS
{
    std::string path;   // UTF-8
    int fps = 0;        // frame rate of the output; 0 or less: the first frame's source rate
    int width = 0;      // the decode worker passes 0 (the pictures' size)
    int height = 0;
};

// One frame handed to IExport::writeFrame, built on the feeder's stack; the
// writer copies what it keeps.
struct EXPORTFRAME
{
    int width = 0;            // picture size
    int height = 0;
    int length = 0;           // bytes at data
    int duration = 0;         // ms since the previous frame handed over; MP4 only
    // ms lost before this frame: the recording's data between the previous
    // frame and this one was damaged and skipped. An AVI, at a constant rate,
    // repeats its last picture over that time so that this one keeps its
    // place (a frame with its time is placed by it alone); an MP4 keeps it
    // through duration. On a file's first frame: the time lost since the
    // recording's start, which an AVI fills with a blank picture.
    int lostMs = 0;
    int codec = 0;            // 0 H.264, 1 H.265
    int fps = 0;              // rate of the picture's recording (0: unknown); used by a writer opened without one
    // The recording's exact rate as a fraction (30000/1001), which fps
    // rounds; 0: not known, fps stands.
    int rateNumerator = 0;
    int rateDenominator = 0;
    // The picture's recording time in ms (any fixed origin): an AVI places
    // each picture at its own time at its constant rate, so the last one
    // stands until the next one's time; a picture not later than the last
    // one written is not written. kNoTime: the next frame of the file.
    static constexpr int64_t kNoTime = INT64_MIN;
    int64_t timeMs = kNoTime;
    const uint8_t *data = nullptr; // MP4: the compressed packet (Annex B); AVI: RGBA, top row first
    // AVI: the decoder's picture in its own format instead of data (width x
    // height); overlay the text drawn into the file's copy (null: none).
    const AVFrame *picture = nullptr;
    const std::string *overlay = nullptr;
};

// Why an export made no file or stopped before its end (IExport::failure).
enum ExportFailure : int {
    EXPORT_FAILURE_NONE = 0,
    EXPORT_FAILURE_DISK_FULL = 1,    // no space left on the target
    EXPORT_FAILURE_NOT_WRITABLE = 2, // the folder refuses new or written files
    EXPORT_FAILURE_GONE = 3,         // the file or its folder was removed meanwhile
    EXPORT_FAILURE_TOO_LARGE = 4,    // the file outgrew what the target takes
    EXPORT_FAILURE_WRITE_ERROR = 5,  // any other failed write
    EXPORT_FAILURE_NO_PICTURE = 6,   // ended before a picture came: no file
    // The recording ended under the export (the file keeps what came before):
    EXPORT_FAILURE_SOURCE_CUT_SHORT = 7,   // the recording was cut short
    EXPORT_FAILURE_SOURCE_REMOVED = 8,     // the recording was removed
    EXPORT_FAILURE_SOURCE_UNREADABLE = 9,  // the recording cannot be read
    EXPORT_FAILURE_SOURCE_CHANGED = 10,    // the recording was rewritten or replaced
};

class IExport
{
public:
    enum Type : int { TYPE_MP4 = 0, TYPE_AVI = 1 };

    virtual ~IExport() = default;

    // False (and still closed) when the target folder cannot take the file.
    virtual bool open(const EXPORTPARAMS &params) = 0;
    // Finishes the current file and renames it to its final name. True when
    // the file was kept, or when nothing was open; false when finishing
    // failed (the unfinished file is removed then) and when no picture ever
    // came, so no file was made. Closed either way.
    virtual bool close() = 0;
    // Ends the export keeping nothing: the unfinished file and every file
    // of this export's run already given its final name are removed (an
    // export stopped before its end must not look finished). Closed after.
    virtual void discard() = 0;
    // False when the frame was not written: either refused (an MP4 writer
    // waits for a key frame with its parameter sets; isOpen stays true) or
    // the write failed (disk full, folder gone), which closes the writer and
    // removes the unfinished file: isOpen turns false.
    virtual bool writeFrame(const EXPORTFRAME &frame) = 0;
    virtual bool isOpen() = 0;
    // Size of the current file's pictures.
    virtual int width() = 0;
    virtual int height() = 0;
    // Bytes written to the current file so far.
    virtual int64_t fileSize() = 0;
    virtual int type() = 0;
    // An ExportFailure: why the last open, write or close failed; NONE while
    // nothing failed since the last open.
    virtual int failure() { return EXPORT_FAILURE_NONE; }
};

// Type 0 makes a CMP4_Core, 1 a CAVI_Core; any other type returns false and
// leaves *out untouched.
bool createExport(IExport **out, int type);

// Close first.
inline bool destroyExport(IExport **p)
{
    return destroySite(p);
}

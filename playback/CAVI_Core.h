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

private:
    bool startFile(int frameWidth, int frameHeight);
    bool finishFile();
    void fail(const char *what);
    void newEncoder();

    int type_ = TYPE_AVI;
    bool closed = true;
    bool started = false;          // the encoder has a file
    std::string path;              // the first file's path
    int width_ = 0;                // the current file's picture size
    int height_ = 0;
    int fps = 0;                   // 0: the first frame's source rate
    int recordingWidth = -1;       // the settings' output size when opened
    int recordingHeight = -1;
    ExportFile file;               // the run of files; the current one's temporary name
    std::unique_ptr<CAviEncoder> encoder;
};

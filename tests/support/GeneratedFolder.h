#pragma once
// The small generated folder that site and probe tests play: backup layout,
// 64x64 pictures, one file per channel. Header only (tests link recgen).

#include "RecGen.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

namespace generated {

// The generated recordings: 20 pictures a second, a key frame every half
// second, 4 seconds from 2024-01-31 12:00:00.
constexpr int kFps = 20;
constexpr int kGop = 10;
constexpr int kFrameMs = 1000 / kFps;
constexpr int kGopMs = kGop * kFrameMs;
constexpr int kDurationMs = 4000;
constexpr int kDate = 20240131;

// A folder of `channels` channels in the codec, a key frame every `gop` pictures,
// `durationMs` long.
struct Folder {
    QTemporaryDir dir;
    recgen::Manifest manifest;
    QString path;
};

inline std::shared_ptr<Folder> makeFolder(int channels, recgen::VideoCodec codec, int gop = kGop,
                                          int durationMs = kDurationMs)
{
    auto folder = std::make_shared<Folder>();
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.channels = channels;
    spec.filesPerChannel = 1;
    spec.base.video.codec = codec;
    spec.base.video.width = 64;
    spec.base.video.height = 64;
    spec.base.video.fps = kFps;
    spec.base.video.gop = gop;
    spec.base.durationMs = durationMs;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(12, 0, 0);
    folder->path = folder->dir.path() + QStringLiteral("/rec");
    QString error;
    if (!recgen::writeFolder(folder->path, spec, folder->manifest, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return folder;
}

} // namespace generated

#pragma once
// The folder scan of the file media source: finds the recordings of a
// backup folder (.ssf with .ttx, password checked) or of a recorder folder
// (.ssf with .idx) and hands each to a channel. A single recording brings
// the other recordings of its channel in its folder along, unless the open
// asks for that file alone (MEDIASOURCEINFO::onlyNamedFile). Reports a
// password mismatch or unusable time tables once at the end, as one status
// each.

#include "MediaSourceInfo.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <functional>

class SSFFolderScan
{
public:
    // A recording for a channel, with its side file (.idx when indexFile).
    using AddFile = std::function<void(int channel, const QString &recording, const QString &sideFile,
                                       bool indexFile)>;
    using Report = std::function<void(int code, const QByteArray &text)>;

    // The scan ends early once active turns false.
    SSFFolderScan(const MEDIASOURCEINFO &info, const std::atomic<bool> &active, AddFile addFile, Report report);

    // Scans info.path by its layout; false when it does not exist (no
    // playback follows then).
    bool run();

private:
    bool scanBackupFolder(const QString &path);
    bool scanRecordingFolder(const QString &path);
    // Calls take for every recording of the folder in name order until the
    // scan is stopped.
    void forEachRecording(const QString &folder, const std::function<void(const QFileInfo &)> &take);

    const MEDIASOURCEINFO &m_info;
    const std::atomic<bool> &m_active;
    AddFile m_addFile;
    Report m_report;
};

#pragma once
// One output file of an export. It is written under a temporary name in the
// target's folder and renamed at the end to the first free numbered name, so
// that an export never overwrites a file and never leaves a half-written file
// under the final name. A writer's export is a run of such files: a new
// picture size or codec finishes one and begins the next, numbered on.

#include <string>
#include <vector>

class ExportFile
{
public:
    ExportFile() = default;
    // Removes a temporary file that was not committed.
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    // Creates an empty temporary file beside basePath (UTF-8). False when the
    // folder is missing or cannot take a new file.
    bool create(const std::string &basePath);
    bool isCreated() const { return !temporary.empty(); }
    const std::string &temporaryPath() const { return temporary; }

    // Renames the temporary file to the first of numberedPath(base, n) for
    // n = firstIndex, firstIndex + 1, ... that does not exist. Returns that n,
    // or -1 when the rename failed (the temporary file is removed then).
    int commit(int firstIndex, std::string *finalPath = nullptr);
    // Removes the temporary file.
    void discard();

    // ---- a writer's run of numbered files ----
    // Starts a run at basePath with its first temporary file; label names the
    // writer in messages ("MP4"). False (logged) when the folder cannot take it.
    bool beginRun(const char *label, const std::string &basePath);
    // Gives the finished temporary file the run's next free numbered name;
    // false when the rename failed.
    bool commitNext();
    // The run's writer failed: logs what failed and why, keeps the reason
    // (failure) and removes the temporary file. error: the errno value the
    // write gave, 0 when unknown (the reason is then read off the target).
    void fail(const char *what, int error = 0);
    // An ExportFailure: why the run last failed; NONE after beginRun succeeded.
    int failure() const { return failureReason; }
    // A writer's run ended before any file: nothing came to record.
    void noPicture();
    // The reason a failed write of the temporary file beside basePath has:
    // from errno values that name it, else from the target as it is now.
    static int diagnose(int error, const std::string &basePath, const std::string &temporaryPath);
    // The errno value an FFmpeg error code stands for; 0 for FFmpeg's own codes.
    static int errnoOf(int ffmpegError) { return ffmpegError < 0 && ffmpegError > -4096 ? -ffmpegError : 0; }
    // True once a file of the run has been kept.
    bool keptAny() const { return lastIndex >= 0; }
    // Removes the temporary file and every file the run has kept.
    void discardRun();

    // Index 0 is the path itself; n > 0 puts "(n)" before the file name's
    // last extension ("clip.mp4" -> "clip(2).mp4"), or at the end without one.
    static std::string numberedPath(const std::string &basePath, int index);

private:
    std::string base;
    std::string temporary;
    const char *label = "";
    int lastIndex = -1;    // numbered name of the run's last kept file (0: the path itself)
    std::vector<std::string> kept; // the final paths of the run's kept files
    int failureReason = 0; // ExportFailure
};

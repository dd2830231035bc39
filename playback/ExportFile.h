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
    // The run's writer failed: logs what failed and removes the temporary file.
    void fail(const char *what);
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
};

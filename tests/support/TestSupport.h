#pragma once
// Small helpers shared by the test suites.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;        // -1 when the program could not be started or timed out
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs a program with an argument vector (no shell); stdin gets `input`.
ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const QByteArray &input = QByteArray(), int timeoutMs = 120000);

// Runs Debian's Python interpreter on a script given as text.
ProcessResult runPython(const QString &script, const QStringList &arguments = {},
                        const QByteArray &input = QByteArray());

// True when the named program is on PATH.
bool haveProgram(const QString &program);

QString sourceDir();
QString binaryDir();

// The MD5 of each decoded picture of `input` (ffmpeg's input options and
// -i), by ffmpeg's framemd5, in order.
QStringList ffmpegFrameHashes(const QStringList &input);

// Codec and counted frames of the first video stream of `path`, by ffprobe
// -count_frames; frames -1 (codec: the error) when it cannot be read.
struct VideoProbe {
    QString codec;
    int frames = -1;
};
VideoProbe probeVideo(const QString &path);

// The process runs in another time zone (TZ, which Qt reads) while the
// object lives; the zone it had comes back after.
class ProcessTimeZone
{
public:
    explicit ProcessTimeZone(const char *zone);
    ~ProcessTimeZone();
    ProcessTimeZone(const ProcessTimeZone &) = delete;
    ProcessTimeZone &operator=(const ProcessTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace testsupport

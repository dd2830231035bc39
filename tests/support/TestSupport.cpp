/*
 * Runs external programs for the tests and turns their output into values, and switches the
 * process time zone for a limited scope. The Python, ffmpeg and ffprobe helpers go through
 * runProcess, whose exit code of -1 stands for any run that did not end normally, so they need
 * only compare it with 0.
 */
#include "TestSupport.h"

#include <QProcess>
#include <ctime>
#include <QtGlobal>
#include <QStandardPaths>

namespace testsupport {

ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const QByteArray &input, int timeoutMs)
{
    ProcessResult result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // A program that reads its input to the end would otherwise wait forever; data already written
    // is still delivered before the channel closes.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to end before QProcess is destroyed; its output is dropped
        // and exitCode stays -1.
        process.waitForFinished(5000);
        return result;
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    // After a crash exitCode() has no meaning, so -1 replaces it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

ProcessResult runPython(const QString &script, const QStringList &arguments, const QByteArray &input)
{
    // With -c, the arguments after the script reach it as sys.argv[1] onwards.
    QStringList args{QStringLiteral("-c"), script};
    args += arguments;
    return runProcess(QStringLiteral(OPLAYER_PYTHON), args, input);
}

bool haveProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString sourceDir() { return QStringLiteral(OPLAYER_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(OPLAYER_BINARY_DIR); }

QStringList ffmpegFrameHashes(const QStringList &input)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
    args << input << QStringLiteral("-map") << QStringLiteral("0:v") << QStringLiteral("-f") << QStringLiteral("framemd5")
         << QStringLiteral("-");
    const ProcessResult r = runProcess(QStringLiteral("ffmpeg"), args);
    QStringList out;
    if (r.exitCode != 0)
        return out;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        // Skips framemd5's header lines, which start with #, and the empty piece after the last
        // newline.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The hash is the last comma-separated field of a row.
        out << QString::fromLatin1(line.split(',').last().trimmed());
    }
    return out;
}

VideoProbe probeVideo(const QString &path)
{
    const ProcessResult r = runProcess(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-select_streams"),
         QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,nb_read_frames"),
         QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    VideoProbe probe;
    const QList<QByteArray> fields = r.standardOutput.trimmed().split(',');
    // Output such as "h264,80" splits into codec h264 and 80 frames; any other field count is
    // treated as a failure.
    if (r.exitCode != 0 || fields.size() != 2) {
        probe.codec = QString::fromLatin1(r.standardError);
        return probe;
    }
    probe.codec = QString::fromLatin1(fields[0]);
    probe.frames = fields[1].toInt();
    return probe;
}

// The old value is saved before TZ is overwritten; m_had tells an unset TZ from an empty one,
// which qgetenv alone does not.
ProcessTimeZone::ProcessTimeZone(const char *zone)
    : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ProcessTimeZone::~ProcessTimeZone()
{
    if (m_had)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    // The C library rereads TZ here, so its local time follows the restored zone. Nested objects
    // must end in reverse order, since each restores what it found.
    tzset();
}

} // namespace testsupport

#include "TestSupport.h"

#include <QProcess>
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
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

ProcessResult runPython(const QString &script, const QStringList &arguments, const QByteArray &input)
{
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

} // namespace testsupport

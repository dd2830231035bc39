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

} // namespace testsupport

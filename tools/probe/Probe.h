#pragma once
// Subcommands of the probe. Each takes its own arguments (after the
// subcommand's name), writes JSON lines to standard output and errors to
// standard error, and returns the process exit code.

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

namespace probe {

int unitsCommand(const QStringList &args);

// One JSON object on one line of standard output, written whole.
void printLine(const QJsonObject &object);
// An error message on standard error; returns the exit code for it.
int fail(const QString &message, int code = 2);

// A decimal int argument; false when the text is not one.
bool parseInt(const QString &text, int &out);
// The folder layout of a recording or folder: 2 (recorder) when the
// recordings have .idx and no .ttx side files, else 0 (backup).
int guessLayout(const QString &path);

} // namespace probe

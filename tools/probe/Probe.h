#pragma once
// Subcommands of the probe. Each takes its own arguments (after the
// subcommand's name), writes JSON lines to standard output and errors to
// standard error, and returns the process exit code.

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <mutex>
#include <set>
#include <tuple>

namespace probe {

int unitsCommand(const QStringList &args);

// One JSON object on one line of standard output, written whole.
void printLine(const QJsonObject &object);
// An error message on standard error; returns the exit code for it.
int fail(const QString &message, int code = 2);

// A decimal int argument; false when the text is not one.
bool parseInt(const QString &text, int &out);
// The value after args[i] into `out`, advancing i; false at the end.
bool nextArgument(const QStringList &args, int &i, QString &out);

// A unit's or picture's date (YYYYMMDD), time (HHMMSS) and millisecond.
using Stamp = std::tuple<int, int, int>;
// Milliseconds since day 0 of the Julian calendar; an invalid date (a typed
// seek, a damaged unit) counts as day 0 rather than overflowing.
qint64 toMs(const Stamp &s);
QJsonObject stampObject(const Stamp &s);
// Options every engine subcommand reads the same way.
struct SourceOptions {
    QString path;
    QString password;
    bool seek = false;
    int seekDate = 0, seekTime = 0;
    quint64 channels = ~quint64(0);
    int layout = -1;  // -1: from the side files found
};

enum SourceOption { OptionSeek = 1, OptionPassword = 2, OptionChannels = 4, OptionLayout = 8, OptionPath = 16, OptionAll = 31 };

// Takes args[i] (and its values, advancing i) when it is one of the
// `allowed` source options. Returns 1 when taken, 0 when it is no such
// option, -1 with `error` set when its value is bad.
int takeSourceOption(const QStringList &args, int &i, int allowed, SourceOptions &o, QString &error);
// The same for an argument no subcommand option took: an error text when it
// is no allowed source option either (or its value is bad), else empty.
QString takeSourceOptionOrRefuse(const QStringList &args, int &i, int allowed, SourceOptions &o);

// The folder layout of a recording or folder: 2 (recorder) when the
// recordings have .idx and no .ttx side files, else 0 (backup).
int guessLayout(const QString &path);

// Channels the media source refused for a wrong or missing password
// (status 6, text "Ch.%1" entries), kept from its status reports, which
// come on its own threads.
class PasswordRefusals
{
public:
    explicit PasswordRefusals(quint64 requested) : m_requested(requested) {}
    void onStatus(int code, const char *text);
    // The message for standard error when a requested channel was refused,
    // or when a refusal naming no channel came and nothing was delivered;
    // else empty.
    QString message(bool anyDelivered) const;

private:
    const quint64 m_requested;
    mutable std::mutex m_mutex;
    std::set<int> m_channels;  // from 0
    bool m_unnamed = false;
};

} // namespace probe

// probe: drives the engine without a window, for tests and diagnosis.
//
//   probe units PATH [--reverse] [--summary] [--speed N] [--seek YYYYMMDD HHMMSS]
//                    [--password P] [--channels MASK] [--layout backup|recorder]
//   probe play PATH [--speed N] [--step K] [--seek YYYYMMDD HHMMSS] [--password P]
//                   [--seconds S] [--pictures M] [--framemd5] [--channels MASK]
//                   [--layout backup|recorder]
//   probe scan PATH [--recorder]
//   probe build-tables PATH
//   probe export PATH --channel C (--mp4|--avi) OUT [--seconds S] [--password P]
//                [--layout backup|recorder] [--unstamped]

#include "ExportCommand.h"
#include "FolderCommands.h"
#include "PlayCommand.h"
#include "Probe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>

#include <cstdio>
#include <functional>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace probe {

namespace {
std::mutex outputMutex;
}

void printLine(const QJsonObject &object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

int fail(const QString &message, int code)
{
    const QByteArray text = "probe: " + message.toUtf8() + '\n';
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    return code;
}

} // namespace probe

namespace {

void usage()
{
    std::fputs("usage: probe <command> [arguments]\n"
               "commands:\n"
               "  units PATH [--reverse] [--summary] [--speed N] [--seek YYYYMMDD HHMMSS] [--password P]\n"
               "        [--channels MASK] [--layout backup|recorder]\n"
               "      plays a recording or folder through the media source to its end and prints\n"
               "      every delivered unit and status, then a summary (--summary: the summary\n"
               "      and statuses only); N is 1, 2, 4 .. 64\n"
               "  play PATH [--speed N] [--step K] [--seek YYYYMMDD HHMMSS] [--password P]\n"
               "        [--seconds S] [--pictures M] [--framemd5] [--channels MASK]\n"
               "        [--layout backup|recorder]\n"
               "      plays a recording or folder through a file site for S seconds (default 2),\n"
               "      and on until each channel showed M pictures (2 minutes at most), at\n"
               "      N times normal speed (negative: reverse, 0: paused), then K steps (negative:\n"
               "      back), and prints per channel the pictures presented and the drops, then a\n"
               "      summary; a channel refused for its password is an error (exit 1)\n"
               "  scan PATH [--recorder]\n"
               "      lists a backup folder (or a recorder folder's .idx files) through the folder\n"
               "      scanner: label, channel, start and end, protection; or the missing tables\n"
               "  build-tables PATH\n"
               "      builds the missing .ttx files of a folder (or of one recording) and prints\n"
               "      each table written or refused\n"
               "  export PATH --channel C (--mp4|--avi) OUT [--seconds S] [--password P]\n"
               "        [--layout backup|recorder] [--unstamped]\n"
               "      writes channel C (from 0) to an MP4 (stream copy) or AVI file through the\n"
               "      site's export, to the end or for S seconds of recording; prints the files;\n"
               "      AVI pictures carry the camera, date and time stamp (--unstamped: not)\n",
               stderr);
}

} // namespace

int main(int argc, char **argv)
{
    // An export stamps its AVI pictures as the converter does, and drawing
    // text needs the GUI application's fonts (no window: offscreen).
    // --unstamped: the pictures as decoded, to compare with a decoder's own.
    bool unstamped = false;
    for (int i = 2; i < argc; ++i)
        unstamped = unstamped || std::strcmp(argv[i], "--unstamped") == 0;
    std::unique_ptr<QCoreApplication> application;
    if (argc > 1 && std::strcmp(argv[1], "export") == 0 && !unstamped) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        usage();
        return args.isEmpty() ? 2 : 0;
    }
    const std::map<QString, std::function<int(const QStringList &)>> commands = {
        {QStringLiteral("units"), probe::unitsCommand},
        {QStringLiteral("play"), probe::playCommand},
        {QStringLiteral("scan"), probe::scanCommand},
        {QStringLiteral("build-tables"), probe::buildTablesCommand},
        {QStringLiteral("export"), probe::exportCommand},
    };
    const QString name = args.takeFirst();
    const auto command = commands.find(name);
    if (command == commands.end()) {
        usage();
        return probe::fail(QStringLiteral("unknown command '%1'").arg(name));
    }
    return command->second(args);
}

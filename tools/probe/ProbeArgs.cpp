/*
 * Turns a subcommand's argument list into option values, and holds the time, layout and
 * password-refusal helpers that work on them. A caller walks the list with an index that the
 * parsers move past each value they consume, so its own loop increment lands on the next option.
 * Errors travel back as text for the caller to print; nothing here writes output. The refusal
 * collector is filled by status reports and asked for its message afterwards, with a mutex
 * guarding what both touch.
 */
#include "Probe.h"

#include "MediaSourceCodes.h"
#include "SideFiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace probe {

bool parseInt(const QString &text, int &out)
{
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

bool nextArgument(const QStringList &args, int &i, QString &out)
{
    // At the end of the list, i and out stay untouched.
    if (i + 1 >= args.size())
        return false;
    out = args[++i];
    return true;
}

int takeSourceOption(const QStringList &args, int &i, int allowed, SourceOptions &o, QString &error)
{
    const QString &a = args[i];
    const auto next = [&](QString &out) { return nextArgument(args, i, out); };
    QString value;
    // An option outside `allowed` matches no branch and ends as 0, with i unmoved.
    if ((allowed & OptionSeek) && a == QLatin1String("--seek")) {
        QString date, time;
        if (!next(date) || !next(time) || !parseInt(date, o.seekDate) || !parseInt(time, o.seekTime)) {
            error = QStringLiteral("--seek takes YYYYMMDD HHMMSS");
            return -1;
        }
        // Set only once both numbers parse; on an error seekDate may already hold the new value.
        o.seek = true;
    } else if ((allowed & OptionPassword) && a == QLatin1String("--password")) {
        if (!next(o.password)) {
            error = QStringLiteral("--password takes a value");
            return -1;
        }
    } else if ((allowed & OptionChannels) && a == QLatin1String("--channels")) {
        // ok stays false when the value is missing, so that case and a malformed number share one
        // error. 0x5 gives 5, the mask of channels 0 and 2.
        bool ok = false;
        if (next(value))
            o.channels = value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                             ? value.mid(2).toULongLong(&ok, 16) : value.toULongLong(&ok, 10);
        if (!ok) {
            error = QStringLiteral("--channels takes a mask (decimal or 0x hex)");
            return -1;
        }
    } else if ((allowed & OptionLayout) && a == QLatin1String("--layout")) {
        if (!next(value) || (value != QLatin1String("backup") && value != QLatin1String("recorder"))) {
            error = QStringLiteral("--layout takes backup or recorder");
            return -1;
        }
        // Only the first bare argument becomes the path; a second one falls through to 0.
        o.layout = value == QLatin1String("recorder") ? 2 : 0;
    } else if ((allowed & OptionPath) && !a.startsWith(QLatin1String("--")) && o.path.isEmpty()) {
        o.path = a;
    } else {
        return 0;
    }
    return 1;
}

QString takeSourceOptionOrRefuse(const QStringList &args, int &i, int allowed, SourceOptions &o)
{
    QString error;
    const int taken = takeSourceOption(args, i, allowed, o, error);
    if (taken < 0)
        return error;
    if (taken == 0)
        return QStringLiteral("unexpected argument '%1'").arg(args[i]);
    return QString();
}

qint64 toMs(const Stamp &s)
{
    const QDate date(std::get<0>(s) / 10000, std::get<0>(s) / 100 % 100, std::get<0>(s) % 100);
    const int t = std::get<1>(s);
    // The time is split by decimal digits: 134501 becomes 13 * 3600 + 45 * 60 + 1 = 49501 seconds,
    // or 49501000 ms.
    return (date.isValid() ? date.toJulianDay() : 0) * 86400000LL
        + ((t / 10000) * 3600 + (t / 100 % 100) * 60 + t % 100) * 1000LL + std::get<2>(s);
}

QJsonObject stampObject(const Stamp &s)
{
    return QJsonObject{{"date", std::get<0>(s)}, {"time", std::get<1>(s)}, {"ms", std::get<2>(s)}};
}

int guessLayout(const QString &path)
{
    QFileInfoList recordings;
    const QFileInfo target(path);
    if (target.isDir()) {
        for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::Files, QDir::Name))
            if (sidefiles::hasExtension(entry.fileName(), QStringLiteral(".ssf")))
                recordings << entry;
    } else {
        recordings << target;
    }
    // A single .ttx settles on 0 at once, even after an .idx was seen, so the .idx result counts
    // only when the loop finishes. No recordings also gives 0.
    bool idx = false;
    for (const QFileInfo &r : recordings) {
        if (!sidefiles::findSideFile(r.filePath(), QStringLiteral(".ttx")).isEmpty())
            return 0;
        idx = idx || !sidefiles::findSideFile(r.filePath(), QStringLiteral(".idx")).isEmpty();
    }
    return idx ? 2 : 0;
}

void PasswordRefusals::onStatus(int code, const char *text)
{
    if (code != SOURCE_STATUS_PASSWORD_MISMATCH)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    static const QRegularExpression entry(QStringLiteral("Ch\\.(\\d+)"));
    auto it = entry.globalMatch(QString::fromUtf8(text ? text : ""));
    bool named = false;
    while (it.hasNext()) {
        // The text counts channels from 1, the mask from 0: Ch.3 is bit 2. The range test must
        // precede the shift, which is undefined for a negative count or one of 64 and more.
        const int channel = it.next().captured(1).toInt() - 1;
        named = true;
        // The source names refused channels whether requested or not.
        if (channel >= 0 && channel < 64 && (m_requested >> channel & 1))
            m_channels.insert(channel);
    }
    // Stays set once a report names no channel. A report naming only unrequested channels does not
    // set it.
    m_unnamed = m_unnamed || !named;
}

QString PasswordRefusals::message(bool anyDelivered) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Named refusals are reported even when other channels delivered pictures. The set lists each
    // channel once, in ascending order.
    if (!m_channels.empty()) {
        QStringList names;
        for (int channel : m_channels)
            names << QString::number(channel);
        return QStringLiteral("wrong or missing password: the protected recordings of channel%1 %2 (from 0) "
                              "were left out")
            .arg(m_channels.size() > 1 ? QStringLiteral("s") : QString(), names.join(QStringLiteral(", ")));
    }
    if (m_unnamed && !anyDelivered)
        return QStringLiteral("wrong or missing password: nothing was delivered");
    return QString();
}

} // namespace probe

#pragma once
// What the benchmarks report about the process and the machine (Linux /proc).

#include <QByteArray>
#include <QFile>
#include <QString>

namespace benchstats {

// Resident memory of this process in KiB; -1 when unknown.
inline long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace benchstats

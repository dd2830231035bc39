#pragma once
// What the benchmarks report about the process and the machine (Linux /proc).

#include <QByteArray>
#include <QFile>
#include <QMap>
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

// Resident KiB of this process by kind of mapping (/proc/self/smaps): the
// brk heap, anonymous mappings by size class (glibc's other arenas reserve
// 64 MiB, thread stacks 8 MiB), shared libraries and other files.
inline QMap<QString, long> residentByKind()
{
    QMap<QString, long> kinds;
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return kinds;
    QString kind;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 5 && parts[0].contains('-') && !parts[0].endsWith(':')) {
            const QList<QByteArray> range = parts[0].split('-');
            const qulonglong size = (range.value(1).toULongLong(nullptr, 16) - range.value(0).toULongLong(nullptr, 16)) / 1024;
            const QByteArray name = parts.size() >= 6 ? parts[5] : QByteArray();
            if (name == "[heap]")
                kind = QStringLiteral("heap (brk)");
            else if (name.startsWith('['))
                kind = QString::fromLatin1(name);
            else if (!name.isEmpty())
                kind = name.contains(".so") ? QStringLiteral("libraries") : QStringLiteral("other files");
            else if (size >= 60 * 1024 && size <= 64 * 1024)
                kind = QStringLiteral("anon 60-64 MiB (arenas)");
            else if (size >= 8 * 1024 && size <= 8 * 1024 + 8)
                kind = QStringLiteral("anon 8 MiB (stacks)");
            else if (size < 1024)
                kind = QStringLiteral("anon < 1 MiB");
            else
                kind = QStringLiteral("anon other");
        } else if (line.startsWith("Rss:")) {
            kinds[kind] += parts.value(1).toLong();
        }
    }
    return kinds;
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

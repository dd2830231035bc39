#include "CaptureFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

bool makeCaptureFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

QString uniqueCapturePath(const QString &folder, const QString &base, const QString &suffix)
{
    const QDir dir(folder);
    QString path = dir.filePath(base + QLatin1Char('.') + suffix);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(suffix));
    return path;
}

QString pictureTimeBaseName(int date, int time, int channel)
{
    if (date <= 0) {
        const QDateTime now = QDateTime::currentDateTime();
        date = now.date().year() * 10000 + now.date().month() * 100 + now.date().day();
        time = now.time().hour() * 10000 + now.time().minute() * 100 + now.time().second();
    }
    return QStringLiteral("%1_%2_ch%3").arg(date).arg(time).arg(channel + 1, 2, 10, QLatin1Char('0'));
}

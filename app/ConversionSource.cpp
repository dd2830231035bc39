#include "ConversionSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include "RecordFormat.h"
#include "SideFiles.h"
#include "TimeTable.h"

namespace {

constexpr int kLeadingBytes = 32;
constexpr int kContainerHead = 8;

qint32 readLe32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return qint32(quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24);
}

bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

QString conversionOutputPath(const QString &recordingPath)
{
    const QFileInfo info(recordingPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".avi"));
}

ConversionSource readConversionSource(const QString &recordingPath)
{
    ConversionSource out;
    out.recordingPath = recordingPath;
    out.aviPath = conversionOutputPath(recordingPath);

    QFile file(recordingPath);
    if (!file.open(QIODevice::ReadOnly)) {
        out.status = ConversionSource::Status::CannotOpen;
        return out;
    }
    char buffer[kConversionHeaderBuffer];
    std::memset(buffer, 0, sizeof buffer);
    const int head = kLeadingBytes + kContainerHead;
    if (file.read(buffer, head) != head) {
        out.status = ConversionSource::Status::InvalidFile;
        return out;
    }
    const qint32 length = readLe32(buffer + kLeadingBytes + 4);
    if (length < kContainerHead || length > kConversionHeaderBuffer - head
        || file.read(buffer + head, length) != length) {
        out.status = ConversionSource::Status::InvalidFile;
        return out;
    }
    file.close();
    VORNE_STRUCTURE::HEADERUNIT header;
    if (header.parse(reinterpret_cast<const uint8_t *>(buffer), size_t(head + length)) < 0) {
        out.status = ConversionSource::Status::InvalidFile;
        return out;
    }
    // The same test the readers make: a site opened without the password
    // would never reach the file's end.
    if (header.auth.isProtected()) {
        out.status = ConversionSource::Status::Encrypted;
        return out;
    }
    out.channel = header.file.channel;

    if (samePath(out.aviPath, recordingPath)) {
        out.status = ConversionSource::Status::SameAsInput;
        return out;
    }

    out.timeTablePath = sidefiles::findSideFile(recordingPath, QStringLiteral(".ttx"));
    out.status = ConversionSource::Status::InvalidTable;
    if (out.timeTablePath.isEmpty() || samePath(out.timeTablePath, recordingPath))
        return out;
    QFile table(out.timeTablePath);
    if (!table.open(QIODevice::ReadOnly) || table.size() > recformat::MAX_SIDE_FILE_SIZE)
        return out;
    VORNE_STRUCTURE::ORVA_TTXFILE ttx;
    if (ttx.parse(table.readAll()) < 0 || ttx.count == 0 || ttx.times.isEmpty())
        return out;
    out.date = ttx.date;
    out.firstTime = ttx.times.first();
    out.cameraName = QString::fromUtf8(ttx.nameBytes());
    out.status = ConversionSource::Status::Ready;
    return out;
}

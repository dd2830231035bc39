// Header walk and the header reader over arbitrary bytes.
#include "Packets.h"
#include "RecordFormat.h"

#include <QBuffer>
#include <cstdlib>

// Parses the same bytes twice, from memory and through a QBuffer, and aborts when one route
// accepts a header that the other refuses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VORNE_STRUCTURE::HEADERUNIT header;
    const int end = header.parse(data, size);
    // A negative end means that no header was found; the fields are then left alone, but the
    // device reader below still runs.
    if (end >= 0) {
        // A successful walk never ends past the container.
        if (size_t(end) > size_t(header.dataOffset()) || size_t(header.dataOffset()) > size)
            std::abort();
        (void)recformat::cameraNameUtf8(header.file);
        (void)recformat::videoCodecFlags(header.video.codecId);
        (void)recformat::audioCodecType(header.audio.codecId);
        recformat::ClockTime t;
        (void)recformat::unitClockTime(header.file, 0xFFFFFFFFu, t);
    }

    // The buffer works on this copy, so bytes must outlive device.
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    VORNE_STRUCTURE::HEADERUNIT fromDevice;
    if (recformat::readHeaderUnit(device, fromDevice) != (end >= 0))
        std::abort();
    return 0;
}

#pragma once
// Stand-in for recording/Packets.h until that header is on this branch:
// the video packet's fields only. Removed once the real header lands.

#include <QByteArray>
#include <cstdint>

class READVSTREAM
{
public:
    virtual ~READVSTREAM() = default;

    QByteArray data;
    uint32_t length = 0;
    int32_t channel = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t date = 0;
    int32_t time = 0;
    int32_t millisecond = 0;
    int32_t flags = 0;
    int32_t reserved0 = 0;
    uint8_t reserved1 = 0;
    uint8_t reserved2 = 0;
    uint8_t isKeyFrame = 0;
    QByteArray cameraName;
    QByteArray reservedText;
    int32_t reserved3 = 0;
    int32_t unitTime = 0;
    int32_t unitsPerSecond = 0;
    int32_t unitsPerSecondCopy = 0;
    uint8_t protectionType = 0;
    int32_t protectionValue = 0;
    int64_t reserved4 = 0;
    int64_t reserved5[3] = {};
    int32_t reserved6 = 0;
};

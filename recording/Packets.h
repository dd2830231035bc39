#pragma once
// Packets the channel reader hands on: one compressed video unit
// (READVSTREAM) or one block of audio samples (READASTREAM) of one channel.
// The reader owns them and drops them on its next read; their byte arrays
// own their bytes (never a view of a reader's buffer), so a receiver keeps
// a packet by copying it shallowly: the bytes are shared, not copied.

#include "RecordFormat.h"

#include <QByteArray>
#include <cstdint>

class READVSTREAM
{
public:
    virtual ~READVSTREAM() = default;

    QByteArray data;        // the unit's payload
    uint32_t length = 0;    // payload length
    int32_t channel = 0;    // 0..63
    int32_t width = 0;
    int32_t height = 0;
    int32_t date = 0;       // yyyymmdd of the unit's time
    int32_t time = 0;       // hhmmss
    int32_t millisecond = 0;
    int32_t flags = 0;      // 2 H.264, 4 H.265, plus 1 for a key frame
    int32_t reserved0 = 0;
    uint8_t reserved1 = 0;
    uint8_t reserved2 = 0;
    uint8_t isKeyFrame = 0;
    QByteArray cameraName;  // UTF-8
    QByteArray reservedText;
    int32_t reserved3 = 0;
    int32_t unitTime = 0;   // milliseconds since the file start
    int32_t unitsPerSecond = 0;
    int32_t unitsPerSecondCopy = 0;
    uint8_t protectionType = 0;   // key frames only
    int32_t protectionValue = 0;  // key frames only
    int64_t reserved4 = 0;
    int64_t reserved5[3] = {};
    int32_t reserved6 = 0;
    // The recording's own units per second, whatever was read lately (fast
    // play reads key frames only, which the count above follows); 0 when
    // the reader cannot tell.
    int32_t recordingUnitsPerSecond = 0;
    // The same as an exact fraction (30000/1001 for 29.97, 25/1), from the
    // units' times over a longer stretch of the file; 0/0 when the reader
    // cannot tell.
    int32_t recordingRateNumerator = 0;
    int32_t recordingRateDenominator = 0;
    // 1 on the first picture after the reader went past damaged data at
    // normal speed forward: the time since the picture before it was lost,
    // and an export keeps it as time, not as a jump.
    uint8_t afterDamage = 0;
    // yyyymmdd hhmmss (0: none) on the first packet after the reader went on
    // at the page's time after a stand: the pictures before that time only
    // lead up to it, not shown and not exported.
    int32_t showFromDate = 0;
    int32_t showFromTime = 0;
};

class READASTREAM
{
public:
    virtual ~READASTREAM() = default;

    int32_t codecParam = 0;   // sample size value, doubled for codec types 4 and 5
    int32_t sampleRate = 0;
    int32_t audioChannels = 0;
    QByteArray data;
    uint32_t length = 0;
    int32_t channel = 0;
    int32_t codecType = -1;   // 4, 5, 3 or -1
    int32_t date = 0;
    int32_t time = 0;
    int32_t millisecond = 0;
};

namespace recformat {

// Camera name of the FILE record as UTF-8, at most 255 bytes.
QByteArray cameraNameUtf8(const VORNE_STRUCTURE::FILE_PROPERTIES_OBJECT &file);

// Fills a video packet from a parsed unit. False when the FILE start time is
// not a valid date (the packet's time fields are then left zero).
bool fillVideoPacket(const VORNE_STRUCTURE::HEADERUNIT &header, const VORNE::REPLY_DATA &unit, int channel,
                     int unitsPerSecond, READVSTREAM &packet);
bool fillAudioPacket(const VORNE_STRUCTURE::HEADERUNIT &header, const VORNE::REPLY_DATA &unit, int channel,
                     READASTREAM &packet);
// The same with the camera name and the unit's clock time (null: none)
// worked out by the caller once per file or day rather than per unit.
void fillVideoPacket(const VORNE_STRUCTURE::HEADERUNIT &header, const VORNE::REPLY_DATA &unit, int channel,
                     int unitsPerSecond, const QByteArray &cameraName, const ClockTime *clock, READVSTREAM &packet);
void fillAudioPacket(const VORNE_STRUCTURE::HEADERUNIT &header, const VORNE::REPLY_DATA &unit, int channel,
                     const ClockTime *clock, READASTREAM &packet);

} // namespace recformat

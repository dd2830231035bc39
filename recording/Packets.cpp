/*
 * Turns a parsed unit and its recording's header into the packet a channel reader hands on, for
 * video and for audio. Each kind has a short form that works out the unit's clock time, and for
 * video the camera name, then calls the long form, which writes the fields. Nothing is kept
 * between calls. Fields that are not written here, such as afterDamage or showFromDate, keep what
 * the packet held before.
 */
#include "Packets.h"

namespace recformat {

QByteArray cameraNameUtf8(const VORNE_STRUCTURE::FILE_PROPERTIES_OBJECT &file)
{
    return cutUtf8(cameraNameText(file).toUtf8(), 255);
}

// On false the packet is filled all the same, payload included, but with date and time 0.
bool fillVideoPacket(const VORNE_STRUCTURE::HEADERUNIT &header, const VORNE::REPLY_DATA &unit, int channel,
                     int unitsPerSecond, READVSTREAM &packet)
{
    ClockTime t;
    const bool ok = unitClockTime(header.file, unit.unitTime, t);
    fillVideoPacket(header, unit, channel, unitsPerSecond, cameraNameUtf8(header.file), ok ? &t : nullptr, packet);
    return ok;
}

void fillVideoPacket(const VORNE_STRUCTURE::HEADERUNIT &header, const VORNE::REPLY_DATA &unit, int channel,
                     int unitsPerSecond, const QByteArray &cameraName, const ClockTime *clock, READVSTREAM &packet)
{
    const bool key = unit.isKeyFrame();
    packet.data = unit.payload;
    packet.length = uint32_t(unit.payload.size());
    packet.channel = channel;
    packet.width = header.video.width;
    packet.height = header.video.height;
    // The codec value is 2 or 4, so bit 0 is free for the key frame: an H.265 key frame gives 5,
    // an H.264 unit between key frames 2.
    packet.flags = videoCodecFlags(header.video.codecId) + (key ? 1 : 0);
    packet.isKeyFrame = key ? 1 : 0;
    packet.cameraName = cameraName;
    packet.unitTime = int32_t(unit.unitTime);
    packet.unitsPerSecond = unitsPerSecond;
    packet.unitsPerSecondCopy = unitsPerSecond;
    packet.protectionType = key ? header.file.protectionType : 0;
    packet.protectionValue = key ? header.file.protectionValue : 0;
    packet.date = clock ? clock->date : 0;
    packet.time = clock ? clock->time : 0;
    // The file start has whole seconds, so the unit's offset alone gives the milliseconds: 12345
    // gives 345.
    packet.millisecond = int32_t(unit.unitTime % 1000);
}

bool fillAudioPacket(const VORNE_STRUCTURE::HEADERUNIT &header, const VORNE::REPLY_DATA &unit, int channel,
                     READASTREAM &packet)
{
    ClockTime t;
    const bool ok = unitClockTime(header.file, unit.unitTime, t);
    fillAudioPacket(header, unit, channel, ok ? &t : nullptr, packet);
    return ok;
}

void fillAudioPacket(const VORNE_STRUCTURE::HEADERUNIT &header, const VORNE::REPLY_DATA &unit, int channel,
                     const ClockTime *clock, READASTREAM &packet)
{
    const int type = audioCodecType(header.audio.codecId);
    packet.codecType = type;
    // An unknown codec still hands on its payload and channel count; its zero rate and parameter
    // go with type -1.
    if (type == -1) {
        packet.codecParam = 0;
        packet.sampleRate = 0;
    } else {
        packet.codecParam = header.audio.sampleSize * ((type == 4 || type == 5) ? 2 : 1);
        // The header holds a tenth of the rate: 800 gives 8000.
        packet.sampleRate = header.audio.sampleRateDiv10 * 10;
    }
    packet.audioChannels = header.audio.channels;
    packet.data = unit.payload;
    packet.length = uint32_t(unit.payload.size());
    packet.channel = channel;
    packet.date = clock ? clock->date : 0;
    packet.time = clock ? clock->time : 0;
    packet.millisecond = int32_t(unit.unitTime % 1000);
}

} // namespace recformat

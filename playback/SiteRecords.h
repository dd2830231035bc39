#pragma once
// Records a site hands to the callbacks bound into its SITEINFO. Each lives
// on the firing thread's stack or belongs to the firer and is valid only
// during the call: a receiver copies what it keeps and frees nothing.

#include "SourceRecords.h"

#include <QRect>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <string>

class ISite;

// One decoded picture, built on a decode thread's stack. The pixels belong
// to the decoder and are overwritten by its next decode.
struct PUSHVIDEO
{
    ISite *site = nullptr;          // the site of the decode worker that built it
    int channel = -1;               // -1 in an empty record
    quint8 *pixels = nullptr;       // RGBA, rows of width x 4 bytes, top row first
    int width = 0;
    int height = 0;
    int date = 0;                   // yyyymmdd of the packet
    int time = 0;                   // hhmmss
    int millisecond = 0;
    int sourceWidth = 0;            // the packet's declared size (0 in a capture)
    int sourceHeight = 0;
    std::string cameraName;         // UTF-8 (empty in a capture)
    int fps = 0;                    // the packet's units per second (0 in a capture)
    int byteSize = 0;               // width x height x 4
    float minTemperature = 0.0f;    // degrees Celsius of a thermal picture, else 0
    float maxTemperature = 0.0f;
    float meanTemperature = 0.0f;
    int kind = 0;                   // 0 ordinary picture, 1 overlay (thermal) picture
    // Left, top, right, bottom margin of an overlay picture as fractions of
    // the channel rectangle; 0 for file packets.
    std::array<float, 4> overlayMargins{};
    QVector<QRect> motionList;      // empty from the decode worker
    // The site's seek the picture belongs to: it goes up with every seek,
    // before the readers move (0: the site does not tell).
    quint64 place = 0;
};

// One decoded block of sound, built on the site's audio thread stack.
struct AUDIODATA
{
    quint8 *pcm = nullptr;          // the audio codec's output buffer
    int length = 0;                 // PCM bytes
    int channels = 0;               // sound channels (mono 1)
    int bitsPerSample = 0;
    int sampleRate = 0;
    int channel = 0;                // camera channel 0..63
    ISite *site = nullptr;
};

// A device site's channel error (file sites never send one).
struct CHANNEL_ERROR
{
    quint64 siteKey = 0;
    int channel = 0;
    int playback = 0;               // above 0 for a device-playback site
    int code = 0;                   // device error code, shown in hexadecimal
    int subCode = 0;                // 15 suppresses the text of type 10
    int type = 0;                   // 2 to 11
};

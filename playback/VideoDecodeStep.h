#pragma once
// The decode step of a decode worker: one packet in, one RGBA picture out.
// Owns the channel's decoder (made for the packet's codec, remade when a key
// frame comes in another codec) and the thermal converter, deciphers the
// protected prefix of key frames and picks the output size from the display
// size and the decoder settings.
//
// Decode thread only, except setDisplaySize, setMinDecodeSize and
// hasDecoder, which any thread may call.

#include "PlaybackPtr.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>

class OCThermalImaging;
class READVSTREAM;
struct VIDEOSTREAM;

// What the decode worker takes from the settings, as values: a snapshot taken
// on the thread that loads the settings, before the worker is made.
struct VideoDecodeSettings {
    bool hardwareFirst = false;   // try the hardware decoder first
    bool fixedDecodeSize = false; // scaled pictures at fixedWidth x fixedHeight
    int fixedWidth = 0;
    int fixedHeight = 0;
};

class VideoDecodeStep
{
public:
    // Protection type of key frames whose first 32 bytes are enciphered.
    static constexpr int kProtectedKeyFrame = 19;
    static constexpr int kProtectedPrefixBytes = 32;

    // Packet flag bits.
    static constexpr int kFlagKeyFrame = 1;
    static constexpr int kFlagH264 = 2;
    static constexpr int kFlagH265 = 4;
    static constexpr int kFlagThermal = 0x20;

    explicit VideoDecodeStep(const VideoDecodeSettings &settings);
    ~VideoDecodeStep();
    VideoDecodeStep(const VideoDecodeStep &) = delete;
    VideoDecodeStep &operator=(const VideoDecodeStep &) = delete;

    // scale: pictures for the screen are decoded at (about) width x height.
    void setDisplaySize(bool scale, int width, int height);
    // Scaled pictures are at least 320 x 240.
    void setMinDecodeSize(bool on) { minDecodeSize.store(on); }
    // A decoder is open (none yet, or the last one did not open).
    bool hasDecoder() const { return decoderOpen.load(); }

    // The payload to decode, its protected prefix deciphered (a copy: the
    // packet stays as it came).
    static QByteArray decodablePayload(const READVSTREAM &packet);
    // The picture size the packet stands for.
    static void sourceSize(const READVSTREAM &packet, int *width, int *height);
    static bool isThermal(const READVSTREAM &packet);
    // 0 H.264, 1 H.265, -1 neither flag.
    static int codecKindOf(const READVSTREAM &packet);

    // Decodes the packet at width x height (its full size) for a capture;
    // alreadyDecoded converts the decoder's last picture again. False when
    // no picture came.
    bool capture(const READVSTREAM &packet, const QByteArray &payload, int width, int height,
                 bool alreadyDecoded, VIDEOSTREAM *stream);
    // Decodes for the screen, at the display size unless fullSize or the
    // display asks for full size (reuses a capture's decode of the same
    // packet when alreadyDecoded). temperatures: min, max, mean of a thermal
    // picture. False when no picture came.
    bool decode(const READVSTREAM &packet, const QByteArray &payload, int width, int height,
                bool alreadyDecoded, bool fullSize, VIDEOSTREAM *stream, float temperatures[3]);
    // Decodes a packet whose picture is not shown, only needed by the ones
    // after it: no RGBA picture is made (nothing to do when alreadyDecoded).
    // Thermal packets need no decoder; pass them to decode.
    void decodeUnseen(const READVSTREAM &packet, const QByteArray &payload, bool alreadyDecoded);
    // The decoder's word on the last packet it decoded (capture, decode or
    // decodeUnseen; a reuse of that decode keeps it): it refused the packet,
    // or the picture it gave was concealed or flagged corrupt.
    bool lastDecodeDamaged() const { return lastDamaged; }
    // The source width of the packet the decoder was last made for, once
    // after it was made; -1 when none was made since the last call.
    int takeOpenedWidth();
    // Releases the decoder.
    void close();

private:
    void ensureDecoder(const READVSTREAM &packet, const QByteArray &payload);
    void scaledSize(int packetWidth, int packetHeight, int *width, int *height) const;
    bool decodeThermal(const QByteArray &payload, int width, int height, VIDEOSTREAM *stream,
                       float temperatures[3]);

    const VideoDecodeSettings settings;

    // Display size: written together under displayLock, read as a whole.
    mutable std::mutex displayLock;
    bool scaleToDisplay = true;
    int displayWidth = 0;
    int displayHeight = 0;
    std::atomic<bool> minDecodeSize{false};
    std::atomic<bool> decoderOpen{false};

    // Decode thread only.
    VCodecPtr codec;
    int codecKind = -1; // of the open decoder
    int openedWidth = -1;
    bool lastDamaged = false;
    std::unique_ptr<OCThermalImaging> thermal;
};

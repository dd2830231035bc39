#pragma once
// Whether a decoded picture is whole, on two witnesses that each see what
// the other can miss: the byte stream's own structure and the decoder's
// report. A decoder that conceals a lost part of a slice may say nothing;
// zeros over part of a NAL unit end it early and leave bytes after them that
// no start code opens, which the structure shows whatever the decoder says.
// Pictures that refer to one that is not whole are not whole either, until
// a key frame decodes whole. The first picture not whole opens a stretch, the
// next whole key frame closes it; each stretch is told through the callback
// as the reader tells damaged data it went past.
//
// Decode thread only, but for isUntold and openStretch.

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class READVSTREAM;
namespace annexb {
struct NalUnit;
}

class PictureIntegrity
{
public:
    using Time = boost::posix_time::ptime;
    // from / to: not-a-time for the file's start / end.
    using Tell = std::function<void(const Time &from, const Time &to)>;

    explicit PictureIntegrity(Tell tell) : tell(std::move(tell)) {}

    // The structure of an H.264 or HEVC Annex B byte stream: inside a NAL
    // unit 00 00 00, 00 00 01 and 00 00 02 never occur (emulation
    // prevention), so three zero bytes end a unit and only zeros may follow
    // them up to the next start code; 00 00 02 occurs nowhere, nor anything
    // but zeros before the first start code. False when any of that fails:
    // bytes were lost. Data without any start code is no Annex B stream and
    // passes (the decoder alone judges it).
    static bool structureWhole(const uint8_t *data, int length);
    // The data holds slice data of a picture the decoder always gives out
    // (not an HEVC picture skipped after a random access point): one that
    // gives none was lost.
    static bool expectsPicture(const uint8_t *data, int length, bool hevc);
    // One packet holds one picture: parameter sets, delimiters and (H.264)
    // SEI come before its slices, never after them, where only the start of
    // another unit's bytes puts them (a unit's length that runs into the
    // next). False when one follows a slice.
    static bool unitOrderWhole(const uint8_t *data, int length, bool hevc);
    // What a picture's NAL units say of the pictures it refers to.
    struct References
    {
        // It refers to no picture before it, nor do the pictures after it
        // but its leading ones: an IDR picture (and in H.264 a picture of
        // intra slices alone the recorder marks a key frame); in HEVC any
        // random access point (IDR, CRA, BLA).
        bool startsAfresh = false;
        // HEVC: a random access point whose leading pictures may refer to
        // pictures before it (CRA, BLA).
        bool mayLeadPast = false;
        // HEVC: a leading picture that refers to pictures before the random
        // access point it follows (RASL).
        bool refersPastKey = false;
        // HEVC: a leading picture of either kind (RADL, RASL).
        bool leading = false;
    };
    // Data without NAL units (no Annex B stream) takes the recorder's key
    // flag for startsAfresh.
    static References referencesOf(const uint8_t *data, int length, bool hevc, bool flaggedKey);
    // The same from the payload's NAL units, split already.
    static References referencesOf(const uint8_t *data, const std::vector<annexb::NalUnit> &units, bool hevc,
                                   bool flaggedKey);
    // The NAL units' own sizes: an end of sequence or of stream is its
    // header alone, so one with bytes after it is a header that damage
    // turned into it (a slice's, whose picture was lost).
    static bool unitSizesWhole(const uint8_t *data, int length, bool hevc);
    // HEVC: every NAL unit's header is one a single-layer stream carries
    // (layer 0, a temporal id, no reserved type; the unspecified types are
    // left to the recorder). Zeros that run up to a 01 byte of slice data
    // make a start code of it, and the bytes after it a header that is none
    // of these: the decoder drops that unit in silence and decodes the
    // slice the zeros cut short as if whole. H.264 passes (its one-byte
    // header tells too little, and cameras use its extension types).
    static bool unitHeadersWhole(const uint8_t *data, int length, bool hevc);
    // HEVC: a slice followed by two or more zero bytes (before the next
    // start code or the data's end) ends where its entropy-coded data ends.
    // Zeros over a slice's tail up to the next start code look like legal
    // trailing zeros, and the decoder decodes the cut slice on in silence
    // as if the zeros were its data; only a decode tells the two apart. The
    // picture is decoded alone twice (parameterSets: the stream's VPS, SPS
    // and PPS units so far, start codes included), the second time with
    // other bytes after each such slice: a whole slice's decode ends with
    // its own bytes, so the two pictures differ only when one read on.
    // True when no slice is followed by such zeros, or the picture does not
    // decode alone. H.264 passes (its decoder tells a slice that runs past
    // its data).
    static bool slicesEndWhole(const std::vector<uint8_t> &parameterSets, const uint8_t *data, int length,
                               bool hevc);

    // After a packet went through the decoder: its picture is whole when
    // the structure and the decoder (decoderDamaged) agree, it is no
    // picture after data the reader skipped (unless it starts afresh), and
    // the pictures it refers to were whole (see References: a picture not
    // whole breaks the chain up to the next that starts afresh). reverse: the stretch runs
    // backwards in time; shown: the picture was to be handed on.
    bool note(const READVSTREAM &packet, const uint8_t *payload, int length, bool decoderDamaged,
              const Time &time, bool reverse, bool shown);

    // A new run (a flush): an open stretch is dropped untold.
    void endRun();
    // The channel's data is over: an open stretch is told up to the end and
    // true returned; isUntold stays true until toldAll (the caller stands a
    // picture in first).
    bool endAtEndOfData();
    void toldAll() { untold.store(false); }
    // A stretch is open or not yet done with; any thread.
    bool isUntold() const { return untold.load(); }
    // Open now (decode thread).
    bool isOpen() const { return open; }
    // Any thread: the stretch open now, from the last whole picture before
    // it (not-a-time: the file's start) to the last picture lost so far;
    // false when none is open.
    bool openStretch(Time *from, Time *lastLost, bool *reverse) const;
    // The stretch runs backwards; its last picture lost.
    bool isReverse() const { return reverseStretch; }
    Time lastLost() const { return stretchLastLost; }
    // The next picture handed on is the first after lost ones, once.
    bool takeAfterLost()
    {
        const bool was = afterLost;
        afterLost = false;
        return was;
    }

private:
    void keepParameterSets(const uint8_t *payload, const std::vector<annexb::NalUnit> &units);

    Tell tell;
    bool chainBroken = false;
    // A CRA or BLA closed a broken chain: its leading pictures that refer
    // past it are not whole.
    bool leadingLost = false;
    bool open = false;
    bool reverseStretch = false;
    bool afterLost = false;
    // From the last whole picture (not-a-time: the file's start) to the
    // last picture lost.
    Time stretchFrom{boost::date_time::not_a_date_time};
    Time stretchLastLost{boost::date_time::not_a_date_time};
    // A stretch met backwards: its earliest picture lost, and the time of the
    // picture before that one in the recording (from its rate; not-a-time
    // when unknown). Backwards only key frames are read, so the last whole
    // picture before the stretch is never decoded.
    Time reverseFirstLost{boost::date_time::not_a_date_time};
    Time beforeFirstLost{boost::date_time::not_a_date_time};
    Time lastWhole{boost::date_time::not_a_date_time};
    std::atomic<bool> untold{false};
    // HEVC: the parameter set units seen so far, with their start codes,
    // for a picture decoded alone (slicesEndWhole); each kept once.
    std::vector<std::vector<uint8_t>> parameterSets;
    // Taken by the decode thread where it changes open, reverseStretch,
    // stretchFrom or stretchLastLost, and by openStretch.
    mutable std::mutex shareLock;
};

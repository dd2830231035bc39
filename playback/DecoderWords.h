#pragma once
// What a libavcodec decoder says while it decodes a packet. Much of the
// damage a decoder meets it tells only through av_log (a slice it gave up
// on, a value out of range, a reference it could not find) and then hands
// out a picture as if nothing happened. It logs with its codec context as
// the first argument, also from its slice threads, so a log callback ties
// each message to the decoder that said it and, while a Watch lives around
// one packet's decode, to that packet.
//
// The callback is installed once, on the first Watch; every message goes
// on to the callback set before it (see setNextCallback; FFmpeg's own by
// default), so what was printed is printed still.

#include <cstdarg>

struct AVCodecContext;

namespace decoderwords {

using LogCallback = void (*)(void *, int, const char *, va_list);

// Counts the messages meaning damage that `context` logs while the watch
// lives. Watches of different contexts run at once on different threads;
// one context has at most one watch at a time.
class Watch
{
public:
    explicit Watch(const AVCodecContext *context);
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // Messages meaning damage so far.
    int damage() const;

    struct Counter;

private:
    const void *key[2];
    Counter *counter;
};

// A message a decoder logs at `level` (AV_LOG_*) with the text `text`
// means it met damage: every error, and the warnings that tell of data it
// could not use.
bool meansDamage(int level, const char *text);

// Where messages go on to after they were looked at; null: FFmpeg's own
// callback. A program that sets a log callback of its own sets it here.
void setNextCallback(LogCallback next);

} // namespace decoderwords

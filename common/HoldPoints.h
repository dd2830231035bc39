#pragma once
// Points where a test may hold a thread a moment, as a loaded machine or a
// slow disk would, and see what passes there: where a reader reads a unit,
// where a worker decodes one, where a tile takes a picture to paint (or an
// OpenGL tile painted one no tick took). Off unless a test sets a hook; then
// one relaxed load each.

#include <QtGlobal>

#include <atomic>

namespace holdpoints {

enum class Point { Read, Decode, Paint };

// channel: the channel read, decoded or painted; key: the painted picture's
// date * 1e9 + hhmmss * 1000 + millisecond (0 elsewhere).
using Hook = void (*)(Point where, int channel, qint64 key);

inline std::atomic<Hook> g_hook{nullptr};

inline void at(Point where, int channel, qint64 key = 0)
{
    if (const Hook hook = g_hook.load(std::memory_order_relaxed))
        hook(where, channel, key);
}

} // namespace holdpoints

/*
 * Ties libavcodec's log messages to the decoder that logged them. A Watch enters its context's
 * addresses in a shared registry; onLog, on whichever thread logs, looks the address up, lets
 * meansDamage judge the text and raises that Watch's counter. One mutex guards the registry.
 */
#include "DecoderWords.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace decoderwords {

struct Watch::Counter
{
    // Atomic because damage() reads it without registryLock.
    std::atomic<int> count{0};
};

namespace {

std::mutex registryLock;
// The log contexts of the decoders being watched (a codec context and its
// private context), each with its watch's counter.
std::vector<std::pair<const void *, Watch::Counter *>> &registry()
{
    static std::vector<std::pair<const void *, Watch::Counter *>> contexts;
    return contexts;
}
std::atomic<LogCallback> nextCallback{nullptr};

void onLog(void *context, int level, const char *format, va_list arguments)
{
    // Errors and warnings only: the rest costs one comparison.
    if (context && level <= AV_LOG_WARNING) {
        // Held until the count is raised, so that ~Watch cannot free the counter in between;
        // released before the message goes on, so the next callback runs without it.
        std::lock_guard<std::mutex> lock(registryLock);
        auto &contexts = registry();
        const auto found = std::find_if(contexts.begin(), contexts.end(),
                                        [&](const auto &entry) { return entry.first == context; });
        if (found != contexts.end()) {
            char text[256];
            va_list copy;
            // Formatting uses up a va_list; the copy leaves the original whole for the next
            // callback.
            va_copy(copy, arguments);
            std::vsnprintf(text, sizeof text, format, copy);
            va_end(copy);
            if (meansDamage(level, text))
                found->second->count.fetch_add(1);
        }
    }
    const LogCallback next = nextCallback.load();
    (next ? next : av_log_default_callback)(context, level, format, arguments);
}

void installOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(onLog); });
}

} // namespace

Watch::Watch(const AVCodecContext *context) : key{context, context ? context->priv_data : nullptr}, counter(new Counter)
{
    installOnce();
    std::lock_guard<std::mutex> lock(registryLock);
    for (const void *k : key)
        if (k)
            registry().emplace_back(k, counter);
}

Watch::~Watch()
{
    {
        std::lock_guard<std::mutex> lock(registryLock);
        auto &contexts = registry();
        // Matching by counter takes out both of this watch's entries at once, and before the
        // delete, so onLog cannot find a freed counter.
        contexts.erase(std::remove_if(contexts.begin(), contexts.end(),
                                      [&](const auto &entry) { return entry.second == counter; }),
                       contexts.end());
    }
    delete counter;
}

int Watch::damage() const
{
    return counter->count.load();
}

bool meansDamage(int level, const char *text)
{
    // Lower levels are graver: AV_LOG_ERROR is 16, so fatal (8) counts whatever its text, while a
    // warning (24) goes on to the word list.
    if (level <= AV_LOG_ERROR)
        return true;
    if (!text)
        return false;
    // Warnings that tell of data the decoder could not use.
    static const char *const kDamage[] = {
        "Error parsing NAL unit", "Invalid NAL unit", "Skipping invalid undecodable NALU",
        "Could not find ref", "Error constructing the frame RPS", "Missing reference picture",
        "missing picture in access unit", "Broken frame", "corrupted",
    };
    return std::any_of(std::begin(kDamage), std::end(kDamage),
                       [&](const char *words) { return std::strstr(text, words) != nullptr; });
}

void setNextCallback(LogCallback next)
{
    nextCallback.store(next);
}

} // namespace decoderwords

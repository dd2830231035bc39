#pragma once
// Page operations the window calls whose page side is still being built
// (screen modes, page turns, layout roll-back, month tables, aspect ratio,
// text settings). Each call reaches the page's operation of that name when
// the page has one and does nothing otherwise, so the window's commands are
// wired once and come alive with the page.

#include <type_traits>
#include <utility>

#include "OCDisplayFrame.h"

namespace pageops {

// For each operation: whether the page type has it, and a call that reaches
// it when it does. The sample arguments only test the operation's shape.
#define OPLAYER_PAGE_OP(name, ...)                                                                          \
    namespace detail {                                                                                      \
    template <typename F, typename = void>                                                                  \
    struct has_##name : std::false_type {                                                                   \
    };                                                                                                      \
    template <typename F>                                                                                   \
    struct has_##name<F, std::void_t<decltype(std::declval<F &>().name(__VA_ARGS__))>> : std::true_type { \
    };                                                                                                      \
    }                                                                                                       \
    template <typename F, typename... Args>                                                                 \
    void name(F *page, Args &&...args)                                                                      \
    {                                                                                                       \
        if constexpr (detail::has_##name<F>::value)                                                         \
            page->name(std::forward<Args>(args)...);                                                        \
    }

OPLAYER_PAGE_OP(setScreenMode, 1)
OPLAYER_PAGE_OP(turnPage, 1, false)
OPLAYER_PAGE_OP(rollBackLayout)
OPLAYER_PAGE_OP(requestMonthCalendar, 20240101)
OPLAYER_PAGE_OP(setAspectRatio, 0.75, true)
OPLAYER_PAGE_OP(applyShowTextSettings)
OPLAYER_PAGE_OP(setFontSizeClass, 0)

#undef OPLAYER_PAGE_OP

// True once the page lays its tiles out by screen mode.
template <typename F = OCDisplayFrame>
constexpr bool hasScreenModes()
{
    return detail::has_setScreenMode<F>::value;
}

} // namespace pageops

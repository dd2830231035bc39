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

namespace detail {

#define OPLAYER_PAGE_OP(name, ...)                                                                          \
    template <typename F, typename = void>                                                                  \
    struct has_##name : std::false_type {                                                                   \
    };                                                                                                      \
    template <typename F>                                                                                   \
    struct has_##name<F, std::void_t<decltype(std::declval<F &>().name(__VA_ARGS__))>> : std::true_type { \
    };

OPLAYER_PAGE_OP(setScreenMode, 1)
OPLAYER_PAGE_OP(turnPage, 1, false)
OPLAYER_PAGE_OP(rollBackLayout)
OPLAYER_PAGE_OP(requestMonthCalendar, 20240101)
OPLAYER_PAGE_OP(setAspectRatio, 0.75, true)
OPLAYER_PAGE_OP(applyShowTextSettings)
OPLAYER_PAGE_OP(setFontSizeClass, 0)

#undef OPLAYER_PAGE_OP

} // namespace detail

template <typename F = OCDisplayFrame>
void setScreenMode(F *page, int cells)
{
    if constexpr (detail::has_setScreenMode<F>::value)
        page->setScreenMode(cells);
}

template <typename F = OCDisplayFrame>
void turnPage(F *page, int direction, bool prepareNext)
{
    if constexpr (detail::has_turnPage<F>::value)
        page->turnPage(direction, prepareNext);
}

template <typename F = OCDisplayFrame>
void rollBackLayout(F *page)
{
    if constexpr (detail::has_rollBackLayout<F>::value)
        page->rollBackLayout();
}

template <typename F = OCDisplayFrame>
void requestMonthCalendar(F *page, int yyyymmdd)
{
    if constexpr (detail::has_requestMonthCalendar<F>::value)
        page->requestMonthCalendar(yyyymmdd);
}

template <typename F = OCDisplayFrame>
void setAspectRatio(F *page, double ratio, bool all)
{
    if constexpr (detail::has_setAspectRatio<F>::value)
        page->setAspectRatio(ratio, all);
}

template <typename F = OCDisplayFrame>
void applyShowTextSettings(F *page)
{
    if constexpr (detail::has_applyShowTextSettings<F>::value)
        page->applyShowTextSettings();
}

template <typename F = OCDisplayFrame>
void setFontSizeClass(F *page, int sizeClass)
{
    if constexpr (detail::has_setFontSizeClass<F>::value)
        page->setFontSizeClass(sizeClass);
}

// True once the page lays its tiles out by screen mode.
template <typename F = OCDisplayFrame>
constexpr bool hasScreenModes()
{
    return detail::has_setScreenMode<F>::value;
}

} // namespace pageops

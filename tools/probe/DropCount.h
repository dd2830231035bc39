#pragma once
// Pictures a channel should have presented but did not, as seen from the
// times of the pictures it did present during forward play at normal speed.
// A step between consecutive presented times of more than 1.5 unit
// intervals counts the unit intervals it spans, less one. A step back in
// time (a seek, a reposition) starts a new run and counts nothing.

#include <QtGlobal>

#include <cmath>

namespace probe {

class DropCounter
{
public:
    // `unitsPerSecond` of the picture; 0 (unknown) counts nothing.
    void add(qint64 ms, int unitsPerSecond)
    {
        if (m_any && unitsPerSecond > 0 && ms >= m_last) {
            const double interval = 1000.0 / unitsPerSecond;
            const double step = double(ms - m_last);
            if (step > 1.5 * interval)
                m_drops += int(std::llround(step / interval)) - 1;
        }
        m_last = ms;
        m_any = true;
    }

    // The next picture starts a new run (after a seek).
    void restart() { m_any = false; }

    int drops() const { return m_drops; }

private:
    qint64 m_last = 0;
    bool m_any = false;
    int m_drops = 0;
};

} // namespace probe

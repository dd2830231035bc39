#pragma once
// Table-driven G.711 for one law. The tables are built once per process from
// the computed companding and shared by every instance.

#include <cstdint>

class CG711Table
{
public:
    enum Mode { Ulaw = 0, Alaw = 1 };

    explicit CG711Table(int mode = Ulaw) : m_mode(mode == Alaw ? Alaw : Ulaw) {}

    int mode() const { return m_mode; }
    int16_t decode(uint8_t code) const;
    uint8_t encode(int16_t sample) const;

private:
    int m_mode;
};

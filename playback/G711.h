#pragma once
// G.711 companding by computation: the expansions give the 16-bit values
// that the ITU tables list (13-bit A-law and 14-bit mu-law values scaled up).

#include <cstdint>

namespace g711 {

int16_t alawToLinear(uint8_t code);
int16_t ulawToLinear(uint8_t code);
// Compression quantises toward the code whose expansion lies at or below
// the sample's magnitude, as the G.711 reference coder does.
uint8_t linearToAlaw(int16_t sample);
uint8_t linearToUlaw(int16_t sample);

} // namespace g711

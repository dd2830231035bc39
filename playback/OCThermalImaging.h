#pragma once
// Turns one raw thermal-sensor frame (80 x 60 signed 16-bit little-endian
// values) into a false-colour RGBA picture and its hottest, coldest and mean
// temperatures in degrees Celsius.

#include <cstdint>

class OCThermalImaging {
public:
    static constexpr int kFrameWidth = 80;
    static constexpr int kFrameHeight = 60;
    static constexpr int kFrameBytes = kFrameWidth * kFrameHeight * 2;
    static constexpr uint8_t kAlpha = 180;

    OCThermalImaging() = default;
    virtual ~OCThermalImaging();
    OCThermalImaging(const OCThermalImaging &) = delete;
    OCThermalImaging &operator=(const OCThermalImaging &) = delete;

    // Stores the size and replaces the buffer by one of width x height x 4 bytes
    // (none for a size of 0 or less).
    void setSize(int width, int height);

    // Renders the payload into the buffer (re-sized first when width x height
    // differs from the stored size) and points *picture at the buffer, whatever
    // the result. False, with the buffer and the temperatures untouched, when
    // the payload is shorter than one frame, the buffer holds fewer than 80 x 60
    // pixels, or render refuses the frame.
    bool convert(const uint8_t *payload, int length, uint8_t **picture, int width, int height,
                 double *maxCelsius, double *minCelsius, double *meanCelsius);

    // Maps the 80 x 60 frame through the palette into buffer (80 pixels a row).
    // False when measure fails or all values are equal.
    bool render(const int16_t *raw, uint8_t *buffer, double *maxCelsius, double *minCelsius,
                double *meanCelsius);

    // Largest (from 0), smallest (from 50000) and mean raw value and their
    // temperatures; false, with no output, when a temperature is not above -15
    // and below 190 degrees.
    static bool measure(const int16_t *raw, int width, int height, double *rawMax,
                        double *rawMin, double *rawMean, double *maxCelsius, double *minCelsius,
                        double *meanCelsius);

    // Kind 0: the sensor's logarithmic curve; kind 1: hundredths of a kelvin;
    // other kinds 0.
    static double toCelsius(double raw, int kind);

    // The palette entry (red, green, blue) of an index 0..255.
    static const uint8_t *paletteEntry(int index);

    const uint8_t *pixels() const { return buffer; }

private:
    uint8_t *buffer = nullptr; // width * height * 4 bytes, owned
    int width = 0;
    int height = 0;
};

#pragma once
// What the batch converter needs of one recording before it opens a site on
// it: the header checked (read-only), the time table beside it read with
// every length checked, and the AVI path derived next to it.

#include <QString>

struct ConversionSource
{
    enum class Status {
        Ready,
        CannotOpen,     // the recording cannot be opened for reading
        InvalidFile,    // header cut short, container length out of range, malformed
        Encrypted,      // protected recording
        InvalidTable,   // .ttx missing, cut short, or a count of 0 or above 86400
        SameAsInput,    // the derived output would be the recording itself
    };

    Status status = Status::CannotOpen;
    QString recordingPath;
    QString timeTablePath;
    QString aviPath;
    int channel = 0;            // the FILE record's channel byte
    int date = 0;               // yyyymmdd of the time table
    int firstTime = 0;          // hhmmss of its first key-frame entry
    QString cameraName;         // of the time table
};

// Header bytes read at most: 32 leading bytes, the 8-byte container head and
// the container; a longer container is refused.
constexpr int kConversionHeaderBuffer = 1024;

// The output of a recording: same folder, complete base name + ".avi".
QString conversionOutputPath(const QString &recordingPath);

ConversionSource readConversionSource(const QString &recordingPath);

#pragma once
// Backup folders whose channels hold recordings at times of their own:
// each file starts anywhere (to the millisecond) and lasts as long as
// asked, with its time table beside it.

#include <QDateTime>
#include <QString>
#include <QVector>

#include "PlayerRun.h"

namespace acceptance {

struct SpanFile {
    int channel = 0;
    QDateTime start;     // first picture
    int durationMs = 0;  // pictures at start + k / fps below start + durationMs
};

// Writes the files (CHcc_yyyymmdd_hhmmss.ssf, the name's time the start's
// whole second) and their .ttx at `fps` pictures a second, `size` pixels
// square-ish.
bool writeSpanFolder(const QString &path, const QVector<SpanFile> &files, int fps, int width, int height,
                     GeneratedFolder &out, QString *error);

// Where a written file's pictures lie: its first picture's time and the
// moment its last picture's time ends (that time plus one picture's length).
struct PictureSpan {
    QDateTime first;
    QDateTime end;
};
PictureSpan pictureSpan(const recgen::Manifest &manifest, int fileIndex, int fps);

} // namespace acceptance

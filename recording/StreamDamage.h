#pragma once
// Damage in one stream of a recording loses only that stream's data. Past
// damaged bytes the reader goes on with the very next unit when the damage
// held no picture; only when a picture may have been lost does it go on at
// the next key frame (the pictures between refer to the lost one). Whether
// a picture was lost is told by the pictures on both sides of the damage:
// the first one after it follows the last one before it at the pace the
// pictures before kept.

#include "RecordFormat.h"

#include <cstdint>

class QIODevice;

namespace recformat {

// The pace of the units read one after the other.
class UnitPace
{
public:
    void reset();
    // A unit read whole, in file order. A picture whose unit time does not
    // rise starts the pace over (a seek, play backwards), and so do units
    // read hopping from key frame to key frame (hopped: fast play).
    void note(bool video, bool sound, uint32_t unitTime, qint64 length, bool hopped = false);
    // Whether a picture at unitTime is the next one after the last noted:
    // it lies no more than half a gap further than one gap on. False while
    // no picture was noted.
    bool isNext(uint32_t unitTime, int unitsPerSecond) const;
    // Unit time of the last picture noted (-1: none) and the gap between
    // pictures: that of the last two gaps when they agree, else one of the
    // recording's units per second when above one (-1: not known).
    qint64 lastPicture() const { return m_last; }
    qint64 gap(int unitsPerSecond) const;
    // The bytes of sound still due for the last picture: a sound unit's
    // length when the sound read last lies before the last picture (sound
    // is written after the picture of its time), else 0.
    qint64 soundDue() const;

private:
    qint64 m_last = -1;
    qint64 m_gap = -1;
    qint64 m_gapBefore = -1;
    qint64 m_lastSound = -1;
    qint64 m_soundLength = 0;
};

// The pictures' pace over the runs of units read whole, one after the
// other, while a file's rate is measured: damage in a file's first second
// leaves no whole second to count, and the units of a part of one are too
// few. The runs' intervals over their span give the rate all the same.
class PictureRuns
{
public:
    // A picture of the run at hand; false when it does not go on from the
    // last one (time ran back, or a pause longer than a second): the run
    // ended there and this picture begins the next.
    bool note(qint64 unitTime);
    // Damage: the run at hand ends.
    void end();
    // The span of the run at hand (ms).
    qint64 currentSpan() const { return m_first < 0 ? 0 : m_last - m_first; }
    // The longest run's intervals and span (ms), of the runs ended.
    int longestIntervals() const { return m_bestIntervals; }
    qint64 longestSpan() const { return m_bestSpan; }
    // Units per second over every run ended, rounded; 0 for fewer than two
    // intervals.
    int unitsPerSecond() const;

private:
    qint64 m_first = -1, m_last = -1;
    int m_units = 0;
    int m_bestIntervals = 0;
    qint64 m_bestSpan = 0;
    int m_intervals = 0;
    qint64 m_span = 0;
};

// Where the data go on past damage that begins before `from`, when the
// damage held no picture: the first unit that starts before `until` and
// either chains on (findNextUnit) or, before that one, parses whole in the
// bytes up to it with a unit time from lastUnitTime to that unit's. The
// first video unit at or after it must be the next picture after the last
// one read (pace). -1 when a picture may be lost there, or nothing was
// found: the caller goes on at a key frame as before.
qint64 resumeKeepingPictures(QIODevice &device, qint64 from, qint64 until, qint64 fileSize,
                             const VORNE_STRUCTURE::HEADERUNIT &header, qint64 lastUnitTime,
                             const UnitPace &pace, int unitsPerSecond);

// Unit time of the last picture in a file's damaged tail from `from` on:
// the latest video unit of a run of whole units past the damage that goes
// on in time from the pictures read and reaches the end of the data (a head
// inside noise is no time), else, when the damage hides every unit there,
// the picture after the last one read (pace) if the bytes can hold one
// besides the sound still due for it; -1 when there is none.
qint64 lastPictureFrom(QIODevice &device, qint64 from, qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header,
                       const UnitPace &pace, int unitsPerSecond);

} // namespace recformat

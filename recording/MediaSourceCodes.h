#pragma once
// Codes a media source reports through MEDIASOURCEINFO::statusCallback and
// MEDIASOURCEINFO::notifyCallback, and its direction values.

#include <QtGlobal>

// Third argument of the status callback.
enum MediaSourceStatus : int {
    // Protected recordings carry another password. Text: "Ch.%1" entries
    // (channel + 1) joined by " / ".
    SOURCE_STATUS_PASSWORD_MISMATCH = 6,
    // No usable time table. Text: "Ch.%1" entries joined by " / ", or
    // "There is no '*.ttx' file. Please create timetable.".
    SOURCE_STATUS_NO_TIMETABLE = 11,
    // The open worker's folder scan is over. Text: null.
    SOURCE_STATUS_OPEN_FINISHED = 15,
    // Known to the receivers with the text "File Open.\r\n%1"; no media
    // source sends it.
    SOURCE_STATUS_FILE_OPEN = 16,
    // A reader closed an open .ssf file. Text: the file's path; the mask the
    // reader's channel alone.
    SOURCE_STATUS_FILE_FINISHED = 17,
    // A reader went past a stretch of damaged data. Text: SkippedData's
    // (the times around the stretch and the file's path); the mask is the
    // reader's channel alone.
    SOURCE_STATUS_DATA_SKIPPED = 18,
    // A recording changed under its reader; the text is the file's path and
    // the mask the reader's channel alone. Cut short: it ended before the
    // size it had when opened, or before its side file's entries. Removed:
    // it was gone when the reader came to it, or when it had played it.
    SOURCE_STATUS_FILE_CUT_SHORT = 19,
    SOURCE_STATUS_FILE_REMOVED = 20,
    // Reads of it (of its data, or of its header when it is opened) failed
    // for longer than the reader waits: the channel stands there and tries
    // again about once a second.
    SOURCE_STATUS_FILE_UNREADABLE = 21,
    // Its reads succeed again: the channel goes on at the receiver's time.
    SOURCE_STATUS_FILE_READABLE = 22,
    // A recording left out because another file of its channel plays its
    // time (a copy under another name): chained after it, the channel would
    // go back in time. Told once per file by the open worker, before 15.
    // Text: FileLeftOut's (its path and the path of the file that plays its
    // time); the mask is the channel alone.
    SOURCE_STATUS_FILE_LEFT_OUT = 23,
    // A recording rewritten or replaced under its name while it was open
    // (its header or first data are no longer what they were): none of the
    // new bytes is delivered, and the channel leaves the file as at its
    // end. Text: the file's path; the mask the reader's channel alone.
    SOURCE_STATUS_FILE_CHANGED = 24,
    // A recording removed from its folder while it is open (the folder
    // answers without it), told when found while the channel plays on what
    // the open file still holds: nothing of it is lost, and its end is not
    // told again. Text: the file's path; the mask the reader's channel alone.
    SOURCE_STATUS_FILE_REMOVED_OPEN = 25,
    // A recording replaced by another file under its name while it is open
    // (the name holds another file, which does not begin as the open one),
    // told as 25 is: the channel plays on what the open file holds, and its
    // end is not told again. Text: the file's path; the mask the reader's
    // channel alone.
    SOURCE_STATUS_FILE_REPLACED_OPEN = 26,
    // An export was stopped inside a stretch of pictures not whole that is
    // not closed yet: its file left out (or stood a picture in for) the
    // stretch from its start to the last picture lost before the stop.
    // Text: SkippedData's; the mask the channel alone. Only for the
    // export's message: the stretch is told as 18 once it closes.
    SOURCE_STATUS_EXPORT_STRETCH = 27,
    // A recording cut after the reader had read every byte it held when
    // opened (read ahead of play, or its last file left at its end with
    // nothing told): every picture it held was read and plays, so an
    // export running then is not ended early. Told when found, as 25 is; a
    // cut that took bytes the reader had not read is 19. Text: the file's
    // path; the mask the reader's channel alone.
    SOURCE_STATUS_FILE_CUT_AFTER_READ = 28,
};

// Fifth argument of the status callback: the number the source was created
// with. The site creates its file source with this one.
constexpr int SOURCE_KIND_FILE = 16;

// Kind argument of createMediaSource that makes the file source.
constexpr int MEDIA_SOURCE_SSF_FILE = 4;

// First argument of the notify callback; the second is the reader's
// channel and the third is always 1. Each is sent once per reader, after
// all readers are repositioned and before they are made ready again.
constexpr quint32 SOURCE_NOTIFY_SPEED = 0xAA060005u;      // setSpeed, index neither 7 nor 8
constexpr quint32 SOURCE_NOTIFY_DIRECTION = 0xAA060007u;  // playForward (and setSpeed 8), playReverse
constexpr quint32 SOURCE_NOTIFY_SEEK = 0xAA060009u;       // seekTo, gotoFileStart, gotoFileEnd

// Reported by IMediaSource::getDirection.
enum MediaSourceDirection : int {
    SOURCE_DIRECTION_FORWARD = 0,
    SOURCE_DIRECTION_REVERSE = 1,
    SOURCE_DIRECTION_PAUSED = 4,
};

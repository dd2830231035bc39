#pragma once
// The fixed words a tile shows in its bottom bar (its mode: playing, paused,
// live, no data; an empty cell, a lost video; its PTZ and D-ZOOM marks), in the language chosen now. A bar
// remembers which word it shows, so that a language switch can put the same
// word in the new language on a tile that gets no new text (a paused one).

#include <QString>

namespace tilewords {

enum Word { None = -1, Play, Pause, Live, NoData, Waiting, Ptz, DZoom, NoChannel, VideoLoss, Count };

// The word in the language of the translators installed now.
QString text(Word word);
// Which word `shown` is in that language, else None.
Word find(const QString &shown);

} // namespace tilewords

#pragma once
// The fixed words a tile shows in its bottom bar (its mode: playing, paused,
// live, no data; an empty cell, a lost video; its PTZ and D-ZOOM marks; what
// a device site reports: a channel error, a lost connection being tried
// again, a refused login), in the language chosen now. A bar remembers which
// word it shows, with the code a word carries, so that a language switch can
// put the same word in the new language on a tile that gets no new text (a
// paused one, one whose device is gone).

#include <QString>

namespace tilewords {

enum Word {
    None = -1,
    Play,
    Pause,
    Live,
    NoData,
    Waiting,
    Ptz,
    DZoom,
    NoChannel,
    VideoLoss,
    // A device site's reports.
    NoRecord,
    MaxChannels,
    BadFile,
    NoDirectory,
    ChannelControlError, // carries the device's code
    UnknownError,        // carries the device's code
    PasswordIncorrect,
    NoPermission,
    UserCountExceeded,
    TryReconnecting,
    TryReconnectingP2P,
    VideoIn,
    ProtectedMode,
    Count
};

// The word in the language of the translators installed now; `code` fills a
// word that carries one.
QString text(Word word, const QString &code = QString());
// Which word `shown` is in that language, else None; `code` gets the code it
// carries.
Word find(const QString &shown, QString *code = nullptr);

} // namespace tilewords

#pragma once
// probe play: a recording or folder played through a file site (Play.cpp).
// Registered in the probe's command table as "play"; its program links the
// playback library.

#include <QStringList>

namespace probe {

int playCommand(const QStringList &args);

} // namespace probe

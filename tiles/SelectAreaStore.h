#pragma once
// Storing a channel's grid text when its grid selector closes. The main
// database is shared with the product family's other programs, so only the
// select_area column of a row that exists is written, never a whole row and
// never a new one.

#include "DatabaseContext.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A grid text of this many characters or more is never stored.
constexpr int kSelectAreaLimit = 512;

// Whether `text` replaces the stored select_area: shorter than the limit and
// different, case-sensitively.
bool selectAreaChanged(const QByteArray &stored, const QString &text);

// Writes `text` into the select_area column of the channel row `channelId`
// of the main database at `databasePath`. False, and nothing written or
// created, when the file or the row does not exist (a tile's default row has
// id 0), the text is too long or the write fails.
bool storeSelectArea(qint64 channelId, const QString &text, const QString &databasePath = mainDatabasePath());

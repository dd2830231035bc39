#pragma once
// The product family's built-in cipher keys, in one place. Each is a run-time
// setting whose default is the built-in value; never log them.

#include <QByteArray>
#include <QtGlobal>

namespace cipherkeys {

quint64 textPrimaryKey();
quint64 textFallbackKey();
QByteArray blowfishKey();

// Overrides for installations whose recorders use other keys.
void setTextKeys(quint64 primary, quint64 fallback);
void setBlowfishKey(const QByteArray &key);

} // namespace cipherkeys

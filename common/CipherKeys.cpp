#include "CipherKeys.h"

#include <atomic>
#include <mutex>

namespace {

// The values every program of the product family was built with; stored texts
// and protected recordings only decipher under them unless an installation
// overrides them.
constexpr quint64 kDefaultTextPrimaryKey = 0x6B3A5C27ULL;
constexpr quint64 kDefaultTextFallbackKey = 0x4E19ULL;
constexpr char kDefaultBlowfishKey[] = {'\x5e', '\x6f', '\x70', '\x81'};

std::atomic<quint64> g_textPrimary{kDefaultTextPrimaryKey};
std::atomic<quint64> g_textFallback{kDefaultTextFallbackKey};

std::mutex &blowfishKeyMutex()
{
    static std::mutex m;
    return m;
}

QByteArray &blowfishKeyStorage() // guarded by blowfishKeyMutex()
{
    static QByteArray key(kDefaultBlowfishKey, sizeof(kDefaultBlowfishKey));
    return key;
}

} // namespace

namespace cipherkeys {

quint64 textPrimaryKey()
{
    return g_textPrimary.load();
}

quint64 textFallbackKey()
{
    return g_textFallback.load();
}

QByteArray blowfishKey()
{
    std::lock_guard<std::mutex> lock(blowfishKeyMutex());
    return blowfishKeyStorage();
}

void setTextKeys(quint64 primary, quint64 fallback)
{
    g_textPrimary.store(primary);
    g_textFallback.store(fallback);
}

void setBlowfishKey(const QByteArray &key)
{
    std::lock_guard<std::mutex> lock(blowfishKeyMutex());
    blowfishKeyStorage() = key;
}

} // namespace cipherkeys

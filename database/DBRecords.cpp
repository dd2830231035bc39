/*
 * Builds and parses the list texts kept in site and channel records, and frees the records that
 * vectors own through raw pointers.
 */
#include "DBRecords.h"

#include <QList>

#include <algorithm>

namespace {

constexpr int kMaxChannel = 64; // a site has at most 64 channels

// Text that is no number counts as 0, which is dropped as a single channel but raised to 1 as the
// start of a range.
qint64 pieceValue(const QByteArray &piece)
{
    bool ok = false;
    const qint64 value = piece.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

void appendOnce(std::vector<int> &numbers, int number)
{
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end())
        numbers.push_back(number);
}

} // namespace

QByteArray defaultSelectArea()
{
    QByteArray area;
    // 192 digits and 191 commas make 383 bytes.
    area.reserve(383);
    for (int i = 0; i < 192; ++i) {
        if (i)
            area += ',';
        area += '1';
    }
    return area;
}

void deleteChannelItems(std::vector<CHANNEL_DB_ITEM *> &items)
{
    for (CHANNEL_DB_ITEM *item : items)
        delete item;
    // Emptying the vector makes a second call harmless, such as the one from ~SITE_DB_ITEM.
    items.clear();
}

FAVORITE_DB_ITEM::~FAVORITE_DB_ITEM()
{
    for (FAVORITE_DB_SCENE_ITEM *scene : scenes)
        delete scene;
    scenes.clear();
}

std::vector<int> parseSelectedChannels(const QByteArray &text)
{
    std::vector<int> numbers;
    const QList<QByteArray> parts = text.split(',');
    for (const QByteArray &part : parts) {
        if (!part.contains('-')) {
            const qint64 value = pieceValue(part);
            if (value >= 1 && value <= kMaxChannel)
                appendOnce(numbers, int(value));
            continue;
        }
        // "60-70" gives 60 to 64 and "8-5" gives nothing. Of "1-3-9" the outer numbers count: 1 to
        // 9.
        const QList<QByteArray> pieces = part.split('-');
        // Clamp before iterating: "1-2000000000" must not loop for ever.
        const qint64 first = std::max<qint64>(pieceValue(pieces.first()), 1);
        const qint64 last = std::min<qint64>(pieceValue(pieces.last()), kMaxChannel);
        for (qint64 i = first; i <= last; ++i)
            appendOnce(numbers, int(i));
    }
    return numbers;
}

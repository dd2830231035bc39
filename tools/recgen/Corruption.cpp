// Corrupt variants of generated files, one fault at a time.
#include "ByteWriter.h"
#include "RecGen.h"

#include <QFile>
#include <QMap>

#include <random>

namespace recgen {
namespace {

// Returns false in every case, so a caller can set the text and leave in one return statement. A
// null `error` just drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Offset of the header record with `tag`, walking the sizes as written.
int findRecord(const QByteArray &bytes, quint32 tag)
{
    // The first 40 bytes are the container's own; its size field at offset 36 counts what follows
    // them, hence the 40 added below.
    if (bytes.size() < 40)
        return -1;
    const int end = 40 + int(getU32(bytes, 36));
    int pos = 40;
    while (pos + 8 <= bytes.size() && pos < end) {
        const quint32 t = getU32(bytes, pos);
        // The tag is compared before the stop at TagDataUnit, so a search for TagDataUnit itself
        // still succeeds. Past that head come data units, which are not laid out as tag and size.
        if (t == tag)
            return pos;
        if (t == TagDataUnit)
            return -1;
        const int size = int(getU32(bytes, pos + 4));
        // A record's size includes its own 8-byte head. Anything smaller, or negative once cast to
        // int, would leave the walk standing still or moving backwards.
        if (size < 8)
            return -1;
        pos += size;
    }
    return -1;
}

// Built once, on the first call. Keys are lower case because the parser lowers the name before
// looking it up.
const QMap<QString, quint32> &tagNames()
{
    static const QMap<QString, quint32> names = {
        {"container", TagContainer}, {"file", TagFile}, {"video", TagVideo}, {"audio", TagAudio},
        {"iframe", TagIFrame}, {"event", TagEvent}, {"dataunit", TagDataUnit}, {"auth", TagAuth},
        {"videoex", TagVideoEx}};
    return names;
}

} // namespace

bool overwriteUnit(const FileInfo &file, const UnitInfo &unit)
{
    // Reads the whole file, damages the copy in memory and writes it all back. This works without
    // resizing because Garbage never changes the byte count.
    QFile ssf(file.path);
    if (!ssf.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = ssf.readAll();
    CorruptSpec garbage;
    garbage.kind = Corruption::Garbage;
    // A file offset is given instead of a unit index, so the unit's place in `file.unitOffsets`
    // need not be known.
    garbage.at = unit.offset;
    garbage.value = unit.length;
    // seek(0) is needed because readAll leaves the position at the end, where the write would
    // append a second copy. A short write counts as failure.
    return corrupt(bytes, file, garbage) && ssf.seek(0) && ssf.write(bytes) == bytes.size();
}

// Patches `bytes` in place; only Truncate and Cut change its size. `file` is never updated, so
// after a Cut the offsets of later units no longer point at their heads, and a second corruption
// should not rely on them.
bool corrupt(QByteArray &bytes, const FileInfo &file, const CorruptSpec &spec, int ttxVersion, QString *error)
{
    switch (spec.kind) {
    case Corruption::Truncate:
        if (spec.value < 0 || spec.value > bytes.size())
            return fail(error, "truncation point outside the file");
        bytes.truncate(int(spec.value));
        return true;
    case Corruption::RecordSize:
    case Corruption::UnknownTag: {
        const int at = findRecord(bytes, spec.tag);
        if (at < 0)
            return fail(error, "no such header record");
        // Both kinds need the record's position and differ only in the field they patch: the tag
        // at +0 or the size at +4. A negative size is stored as its two's complement, so -1
        // becomes four 0xFF bytes.
        if (spec.kind == Corruption::RecordSize)
            putU32(bytes, at + 4, quint32(qint32(spec.value)));
        else
            putU32(bytes, at, 0x12345678u);
        return true;
    }
    case Corruption::ContainerSize:
        if (bytes.size() < 40)
            return fail(error, "file too short");
        putU32(bytes, 36, quint32(qint32(spec.value)));
        return true;
    case Corruption::UnitLength:
    case Corruption::EndMarker: {
        if (spec.index < 0 || spec.index >= file.unitOffsets.size())
            return fail(error, "no such unit");
        const int at = int(file.unitOffsets[spec.index]);
        // Older files store unit lengths in 2 bytes. The 4-byte end marker cannot fit there, and a
        // larger value wraps: 65537 is written as 1.
        if (file.version < kCurrentVersion) {
            if (spec.kind == Corruption::EndMarker)
                return fail(error, "old units have 2-byte lengths");
            putU16(bytes, at, quint32(spec.value) & 0xffff);
        } else {
            putU32(bytes, at, spec.kind == Corruption::EndMarker ? kEndMarker : quint32(qint32(spec.value)));
        }
        return true;
    }
    case Corruption::TtxCount: {
        // The byte at nameAt gives the length of a variable text, which pushes the count field
        // back by as many bytes. With version 1 and n = 3 the count sits at 1498 + 3 = 1501.
        const int nameAt = ttxVersion == 1 ? 6 : 5;
        if (bytes.size() <= nameAt)
            return fail(error, "time table too short");
        const int n = quint8(bytes[nameAt]);
        const int at = (ttxVersion == 1 ? 1498 : 1479) + n;
        if (bytes.size() < at + 4)
            return fail(error, "time table too short");
        putU32(bytes, at, quint32(spec.value));
        return true;
    }
    case Corruption::IdxCount:
        if (bytes.size() < 10)
            return fail(error, "index file too short");
        // The field has 16 bits, so 65536 is written as 0.
        putU16(bytes, 8, quint32(spec.value) & 0xffff);
        return true;
    case Corruption::RdxSize:
        if (bytes.size() < 8)
            return fail(error, "day map too short");
        putU32(bytes, 4, quint32(qint32(spec.value)));
        return true;
    case Corruption::StartDate: {
        const int at = findRecord(bytes, TagFile);
        if (at < 0 || bytes.size() < at + 23)
            return fail(error, "no FILE record");
        // The date is split by decimal digits with no calendar check, so impossible dates can be
        // written: 20241399 gives year 2024, month 13, day 99.
        putU16(bytes, at + 19, quint32(spec.value / 10000) & 0xffff);
        bytes[at + 21] = char((spec.value / 100) % 100);
        bytes[at + 22] = char(spec.value % 100);
        return true;
    }
    case Corruption::NoKeyFlags: {
        // The flag byte follows the length field, which has 2 or 4 bytes depending on the version.
        // The mask 0x7f clears the top bit, the key flag, and leaves the other seven alone.
        const int flagsAt = file.version < kCurrentVersion ? 2 : 4;
        for (qint64 offset : file.unitOffsets) {
            if (offset + flagsAt >= bytes.size())
                return fail(error, "unit outside the file");
            bytes[int(offset + flagsAt)] = char(quint8(bytes[int(offset + flagsAt)]) & 0x7f);
        }
        return true;
    }
    case Corruption::TextOverrun: {
        const int at = findRecord(bytes, TagFile);
        if (at < 0)
            return fail(error, "no FILE record");
        const int end = at + int(getU32(bytes, at + 4));
        if (end > bytes.size())
            return fail(error, "FILE record past the end of the file");
        if (spec.index != 0 && spec.index != 1)
            return fail(error, "no such text");
        int lengthAt = at + 47; // camera name length
        // The second text starts right after the first: with a 3-byte name its length byte is at
        // 47 + 1 + 3 = 51 from the record's start. The test against `end` keeps the read inside
        // the record.
        if (spec.index == 1 && lengthAt < end)
            lengthAt += 1 + quint8(bytes[lengthAt]);
        if (lengthAt >= end)
            return fail(error, "FILE record too short");
        // The text then takes every byte after its length byte, and one more.
        const int claimed = end - lengthAt;
        // The claim has to fit in one byte. In a 60-byte record with the length byte at 47, 60 -
        // 47 = 13 is claimed while only 12 bytes follow.
        if (claimed > 255)
            return fail(error, "record too long for a text to run past it");
        bytes[lengthAt] = char(claimed);
        return true;
    }
    case Corruption::BlockOverrun:
    case Corruption::ExtraOverrun: {
        if (spec.index < 0 || spec.index >= file.unitOffsets.size())
            return fail(error, "no such unit");
        if (file.version < kCurrentVersion)
            return fail(error, "old units have no block or extra data");
        const int at = int(file.unitOffsets[spec.index]);
        if (at + 9 > bytes.size())
            return fail(error, "unit outside the file");
        // The sum is made in 64 bits because a damaged length can be close to 4 GiB; the result is
        // then held to the end of the file.
        const int unitEnd = int(qMin<qint64>(qint64(at) + getU32(bytes, at), bytes.size()));
        int p = at + 9;
        // The fixed head takes 9 bytes, and flag 0x40 announces 5 more before the block marker.
        if (quint8(bytes[at + 4]) & 0x40)
            p += 5;
        if (p >= unitEnd)
            return fail(error, "unit too short");
        // A zero marker means no block, and p then already stands on the extra data's length byte.
        // Otherwise four bytes, a length byte and the block data come first and have to be stepped
        // over for either kind.
        const bool hasBlock = bytes.at(p++) != char(0);
        int partEnd = -1;
        if (hasBlock) {
            const int lengthAt = p + 4;
            if (lengthAt >= unitEnd)
                return fail(error, "unit too short");
            p = lengthAt + 1 + quint8(bytes[lengthAt]);
            // An empty block has no data to run past the unit's end, so partEnd stays -1 and the
            // call fails below.
            if (spec.kind == Corruption::BlockOverrun && p > lengthAt + 1)
                partEnd = p;
        }
        if (spec.kind == Corruption::ExtraOverrun && p < unitEnd && bytes.at(p) != char(0))
            partEnd = p + 1 + quint8(bytes[p]);
        if (partEnd < 0)
            return fail(error, spec.kind == Corruption::BlockOverrun ? "the unit has no block data"
                                                                      : "the unit has no extra data");
        if (partEnd > unitEnd)
            return fail(error, "unit already damaged");
        // Only the length field changes; no byte is moved. With at = 1000 and partEnd = 1030 the
        // new length is 29, so the unit ends at 1029, one byte before its data does.
        putU32(bytes, at, quint32(partEnd - 1 - at));
        return true;
    }
    case Corruption::Cut: {
        if (spec.index < 0 || spec.index >= file.unitOffsets.size())
            return fail(error, "no such unit");
        const qint64 at = file.unitOffsets[spec.index];
        const bool old = file.version < kCurrentVersion;
        // Four bytes are asked for in both layouts, which also covers the 2-byte length of old
        // units.
        if (at + 4 > bytes.size())
            return fail(error, "unit outside the file");
        const qint64 length = old ? qint64(quint8(bytes[int(at)]) | quint8(bytes[int(at) + 1]) << 8) : qint64(getU32(bytes, int(at)));
        if (length < 2 || at + length > bytes.size())
            return fail(error, "unit already damaged");
        // The first half, rounded down, stays: of 101 bytes 50 are kept and 51 removed.
        bytes.remove(int(at + length / 2), int(length - length / 2));
        return true;
    }
    case Corruption::AudioGarbage: {
        const int count = file.audioUnitOffsets.size();
        // Negative indexes count from the end: with 10 audio units, -2 becomes 8. One that reaches
        // back before the first unit stays negative and is refused below.
        const int first = spec.index < 0 ? count + spec.index : spec.index;
        if (spec.value <= 0 || first < 0 || first + spec.value > count)
            return fail(error, "no such audio units");
        const bool old = file.version < kCurrentVersion;
        for (int k = first; k < first + int(spec.value); ++k) {
            const qint64 at = file.audioUnitOffsets[k];
            if (at + 4 > bytes.size())
                return fail(error, "unit outside the file");
            const qint64 length = old ? qint64(quint8(bytes[int(at)]) | quint8(bytes[int(at) + 1]) << 8)
                                      : qint64(getU32(bytes, int(at)));
            if (length < 2 || at + length > bytes.size())
                return fail(error, "unit already damaged");
            // The same seed formula as for Garbage, so a unit gets the same bytes here as from a
            // Garbage run with its offset and length.
            std::mt19937 random(quint32(at * 2654435761u + quint64(length)));
            for (qint64 i = 0; i < length; ++i)
                bytes[int(at + i)] = char(random() & 0xFF);
        }
        return true;
    }
    case Corruption::Garbage:
    case Corruption::ZeroRun: {
        // An explicit offset wins over the index; `index` is looked at only when `at` is negative.
        qint64 from = spec.at;
        if (from < 0) {
            if (spec.index < 0 || spec.index >= file.unitOffsets.size())
                return fail(error, "no such unit");
            from = file.unitOffsets[spec.index];
        }
        if (spec.value <= 0 || from + spec.value > bytes.size())
            return fail(error, "run outside the file");
        // The seed depends only on the start and the length of the run, and the standard fixes
        // mt19937's output, so repeated runs give identical files.
        std::mt19937 random(quint32(from * 2654435761u + quint64(spec.value)));
        for (qint64 i = 0; i < spec.value; ++i)
            bytes[int(from + i)] = spec.kind == Corruption::ZeroRun ? char(0) : char(random() & 0xFF);
        return true;
    }
    }
    return fail(error, "unknown corruption");
}

// The first part picks the kind and the number of parts must match exactly. Fields of `out` are
// filled as they are read, so it may be partly changed when the result is false. Only the syntax
// is checked here; whether a unit or record exists is found out by corrupt().
bool parseCorruption(const QString &text, CorruptSpec &out, QString *error)
{
    const QStringList parts = text.split(':');
    const QString kind = parts.value(0).toLower();
    auto number = [&](int i, qint64 &v) {
        bool ok = false;
        const QString s = parts.value(i);
        // Hex goes through an unsigned parse, so 0xFFFFFFFFFFFFFFFF is accepted and becomes -1. A
        // missing or empty part fails the conversion.
        v = s.startsWith("0x", Qt::CaseInsensitive) ? qint64(s.mid(2).toULongLong(&ok, 16)) : s.toLongLong(&ok);
        return ok;
    };
    auto tag = [&](int i) {
        const QString name = parts.value(i).toLower();
        // An unknown name leaves `out.tag` untouched and makes the whole parse fail.
        if (!tagNames().contains(name))
            return false;
        out.tag = tagNames().value(name);
        return true;
    };
    qint64 v = 0, idx = 0;
    bool ok = false;
    if (kind == "truncate" && parts.size() == 2) {
        out.kind = Corruption::Truncate;
        ok = number(1, out.value);
    } else if (kind == "record-size" && parts.size() == 3) {
        out.kind = Corruption::RecordSize;
        ok = tag(1) && number(2, out.value);
    } else if (kind == "unknown-tag" && parts.size() == 2) {
        out.kind = Corruption::UnknownTag;
        ok = tag(1);
    } else if (kind == "container-size" && parts.size() == 2) {
        out.kind = Corruption::ContainerSize;
        ok = number(1, out.value);
    } else if (kind == "unit-length" && parts.size() == 3) {
        out.kind = Corruption::UnitLength;
        ok = number(1, idx) && number(2, out.value);
        out.index = int(idx);
    } else if (kind == "end-marker" && parts.size() == 2) {
        out.kind = Corruption::EndMarker;
        ok = number(1, idx);
        out.index = int(idx);
    } else if (kind == "ttx-count" && parts.size() == 2) {
        out.kind = Corruption::TtxCount;
        ok = number(1, out.value);
    } else if (kind == "idx-count" && parts.size() == 2) {
        out.kind = Corruption::IdxCount;
        ok = number(1, out.value);
    } else if (kind == "rdx-size" && parts.size() == 2) {
        out.kind = Corruption::RdxSize;
        ok = number(1, out.value);
    }
    else if (kind == "start-date" && parts.size() == 2) {
        out.kind = Corruption::StartDate;
        ok = number(1, out.value);
    } else if (kind == "no-key-flags" && parts.size() == 1) {
        out.kind = Corruption::NoKeyFlags;
        ok = true;
    } else if (kind == "text-overrun" && parts.size() == 2) {
        out.kind = Corruption::TextOverrun;
        const QString text = parts[1].toLower();
        out.index = text == "second" ? 1 : 0;
        // Any other word also sets index 0 above, so this test is what rejects it.
        ok = text == "name" || text == "second";
    } else if ((kind == "block-overrun" || kind == "extra-overrun") && parts.size() == 2) {
        out.kind = kind == "block-overrun" ? Corruption::BlockOverrun : Corruption::ExtraOverrun;
        ok = number(1, idx);
        out.index = int(idx);
    }
    else if (kind == "cut" && parts.size() == 2) {
        out.kind = Corruption::Cut;
        ok = number(1, idx);
        out.index = int(idx);
    }
    else if (kind == "audio-garbage" && parts.size() == 3) {
        out.kind = Corruption::AudioGarbage;
        ok = number(1, idx) && number(2, out.value);
        out.index = int(idx);
    }
    else if ((kind == "garbage" || kind == "zero-run") && parts.size() == 3) {
        out.kind = kind == "garbage" ? Corruption::Garbage : Corruption::ZeroRun;
        // "garbage:@4096:16" sets `out.at`, "garbage:3:16" sets `out.index`. The second form
        // leaves `at` as it came in, so pass a fresh CorruptSpec, whose -1 lets the index count.
        // The offset after @ is decimal only.
        if (parts[1].startsWith('@')) {
            bool atOk = false;
            out.at = parts[1].mid(1).toLongLong(&atOk);
            ok = atOk && number(2, out.value);
        } else {
            ok = number(1, idx) && number(2, out.value);
            out.index = int(idx);
        }
    }
    Q_UNUSED(v);
    if (!ok && error)
        *error = "bad corruption: " + text;
    return ok;
}

} // namespace recgen

"""Reference pieces of the product family's text cipher, written from the
stored layout's description (not from our C++): the 8-byte key, the chained
XOR scramble of the body and the CRC-16/X.25 integrity field."""


def key_bytes(key):
    return bytes((key >> (8 * i)) & 0xFF for i in range(8))


def unscramble(body, kb):
    out, prev = bytearray(), 0
    for i, b in enumerate(body):
        out.append(b ^ kb[i % 8] ^ prev)
        prev = b
    return bytes(out)


def scramble(plain, kb):
    out, prev = bytearray(), 0
    for i, b in enumerate(plain):
        prev = b ^ kb[i % 8] ^ prev
        out.append(prev)
    return bytes(out)


def crc16_x25(data):  # ISO 3309 / X.25
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


assert crc16_x25(b'123456789') == 0x906E

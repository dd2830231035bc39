"""Reads an edition file on its own, from the stored layout's description:
Base64 of version 3, a flags byte, then a body scrambled with the 8-byte key
(each byte XOR key byte XOR the previous scrambled byte): a random byte, the
integrity field (flag 2: CRC-16/X.25 big-endian, flag 4: SHA-1) and the text,
zlib-compressed behind a 4-byte length when flag 1 is set.

usage: read_edition_file.py <file> <primary key hex> <fallback key hex>
Prints the deciphered text; exits 1 when the file is not a valid cipher text.
"""
import base64
import hashlib
import sys
import zlib


def crc16_x25(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def decipher(raw, key):
    if len(raw) < 3 or raw[0] != 3:
        return None
    flags = raw[1]
    key_bytes = bytes((key >> (8 * i)) & 0xFF for i in range(8))
    body, previous = bytearray(), 0
    for i, b in enumerate(raw[2:]):
        body.append(b ^ key_bytes[i % 8] ^ previous)
        previous = b
    body = bytes(body[1:])
    if flags & 2:
        if len(body) < 2 or int.from_bytes(body[:2], 'big') != crc16_x25(body[2:]):
            return None
        body = body[2:]
    elif flags & 4:
        if len(body) < 20 or body[:20] != hashlib.sha1(body[20:]).digest():
            return None
        body = body[20:]
    if flags & 1:
        if len(body) < 4:
            return None
        body = zlib.decompress(body[4:])
    return body.decode('utf-8')


assert crc16_x25(b'123456789') == 0x906E
with open(sys.argv[1], 'rb') as f:
    raw = base64.b64decode(f.read(), validate=True)
for key in (int(sys.argv[2], 16), int(sys.argv[3], 16)):
    text = decipher(raw, key)
    if text is not None:
        print(text)
        sys.exit(0)
sys.exit(1)

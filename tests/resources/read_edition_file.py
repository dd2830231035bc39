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
import os
import sys
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from text_cipher_ref import crc16_x25, key_bytes, unscramble  # noqa: E402


def decipher(raw, key):
    if len(raw) < 3 or raw[0] != 3:
        return None
    flags = raw[1]
    body = unscramble(raw[2:], key_bytes(key))[1:]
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


with open(sys.argv[1], 'rb') as f:
    raw = base64.b64decode(f.read(), validate=True)
for key in (int(sys.argv[2], 16), int(sys.argv[3], 16)):
    text = decipher(raw, key)
    if text is not None:
        print(text)
        sys.exit(0)
sys.exit(1)

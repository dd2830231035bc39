#!/usr/bin/python3
"""Writes small valid inputs as starting points for the fuzz targets.

Usage: make_seeds.py OUTDIR  (creates OUTDIR/header, dataunit, ttx, idx, tablecheck)
"""
import os
import struct
import sys
import uuid


def record(tag, body):
    return struct.pack('<Ii', tag, 8 + len(body)) + body


def guid(text):
    return uuid.UUID(text).bytes_le


def header(name=b'cam', second=b'x', order=None):
    file_rec = record(0xFFF10000, struct.pack('<BqHHBBBBBBHBiiiBBHBB', 30, 0, 0, 2024, 5, 6, 23, 59, 58,
                                              0, 0, 19, 7, 0, 0, 0, 0, 0, 3, len(name))
                      + name + bytes([len(second)]) + second)
    video = record(0xFFF20000, guid('49A02F22-67B1-4006-8289-1ACDFFB0662C') + struct.pack('<BBHHB', 0, 0, 640, 360, 0)
                   + struct.pack('<BBH', 1, 2, 3) + b'abc' + b'\x02xy' + b'\x01z')
    audio = record(0xFFF30000, guid('FA483C1C-E3E3-4292-9176-3611652B1F25') + struct.pack('<BHBBH', 1, 800, 8, 1, 0)
                   + b'\x01q')
    iframe = record(0xFFF40000, struct.pack('<iB', 5, 2) + b'ab')
    event = record(0xFFF50000, struct.pack('<iB', 6, 1) + b'e')
    auth = record(0xFFF80000, struct.pack('<iBii', 0, 0, 0, 1) + bytes(range(32)))
    vex = record(0xFFF90000, bytes(5) + b'\x01w')
    records = [file_rec, video, audio, iframe, event, auth, vex]
    if order:
        records = [records[i] for i in order]
    body = b''.join(records) + struct.pack('<Ii', 0xFFF60000, 0)
    return bytes(32) + struct.pack('<Ii', 0xFFFF0000, len(body)) + body


def unit(flags, ms, payload, ext=False, block=False):
    body = struct.pack('<BI', flags, ms)
    if ext:
        body += struct.pack('<Bi', 1, 2)
    body += (b'\x01' + struct.pack('<BBHB', 1, 2, 3, 2) + b'bb') if block else b'\x00'
    body += b'\x01k' + payload
    return struct.pack('<I', 4 + len(body)) + body


def ttx(version1=True, count=3, name=b'cam'):
    head = (b'\x01' if version1 else b'') + struct.pack('<iBB', 20240506, 3, len(name)) + name + b'\x01' + bytes(32)
    head += bytes([1] * 1440)
    if version1:
        head += bytes([25, 25]) + bytes(16)
    entries = b''.join(struct.pack('<ii', 100 + i * 1000, 235958 + i * 41) for i in range(count))
    return head + struct.pack('<I', count) + entries


def idx(count=3):
    head = struct.pack('<iiH', 0, 0, count) + struct.pack('<11i', 58, 59, 23, 6, 4, 124, 0, 0, 0, 0, 0) + bytes(240)
    return head + b''.join(struct.pack('<4i', 400 + i, i * 1000, 0, 0) for i in range(count))


def table_check(kind):
    """A side file's length, the side file, then a recording of three seconds
    whose key frames the side file lists."""
    rec = header()
    units, keys = b'', []
    for i in range(30):
        ms = i * 100
        if i % 10 == 0:
            keys.append((len(rec) + len(units), ms))
        units += unit(0x80 if i % 10 == 0 else 0x00, ms, b'\x00\x00\x00\x01' + bytes([0x65 if i % 10 == 0 else 0x41]) * 40)
        units += unit(0x01, ms, b'\xd5' * 16)
    times = [235958, 235959, 0]
    if kind == 'ttx':
        head = b'\x01' + struct.pack('<iBB', 20240506, 3, 3) + b'cam' + b'\x01' + bytes(32) + bytes([1] * 1440)
        head += bytes([10, 10]) + bytes(16)
        side = head + struct.pack('<I', len(keys)) + b''.join(struct.pack('<ii', o, t) for (o, _), t in zip(keys, times))
    else:
        side = struct.pack('<iiH', 0, 0, len(keys)) + struct.pack('<11i', 58, 59, 23, 6, 4, 124, 0, 0, 0, 0, 0)
        side += bytes(240) + b''.join(struct.pack('<4i', o, ms, 0, 0) for o, ms in keys)
    return struct.pack('<H', len(side)) + side + rec + units


def main():
    out = sys.argv[1]
    seeds = {
        'header': [header(), header(b'\xc7\xd1\xb1\xdb', b''), header(order=[6, 5, 4, 3, 2, 1, 0])],
        'dataunit': [b'\x07' + unit(0x80, 0, b'\x00\x00\x00\x01\x65') + unit(0x41, 40, b'a', ext=True, block=True)],
        'ttx': [ttx(), ttx(False), ttx(count=0)],
        'idx': [idx(), idx(0)],
        'tablecheck': [table_check('ttx'), table_check('idx')],
    }
    for kind, items in seeds.items():
        os.makedirs(os.path.join(out, kind), exist_ok=True)
        for i, data in enumerate(items):
            with open(os.path.join(out, kind, 'seed%d' % i), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()

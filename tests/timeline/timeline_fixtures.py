#!/usr/bin/python3
"""Writes the timeline's test files from their byte layouts, and works out
reference runs of minute maps with Python's own calendar.

Reads one JSON document on stdin:
  {"files": [...], "runs": [...]}
and prints {"runs": [[[type, first second, last second], ...], ...]} with
seconds since the epoch.

Minute maps are given as lists of [first minute, end minute (exclusive),
type] spans. A "cut" member keeps only that many leading bytes of a file.
"""
import datetime
import json
import os
import struct
import sys


def minute_map(spans):
    m = bytearray(1440)
    for first, end, kind in spans or []:
        for i in range(first, end):
            m[i] = kind & 0xFF
    return bytes(m)


def rdx(f):
    maps = f.get("maps", {})
    data = struct.pack("<iI", 7, f["size"] & 0xFFFFFFFF)
    data += bytes(range(240)) * 16  # the per-channel blocks nobody reads
    for c in range(16):
        data += minute_map(maps.get(str(c)))
    assert len(data) == 26888
    return data


def ttx(f):
    name = f.get("name", "cam").encode()
    data = b""
    if f.get("version", 1) == 1:
        data += b"\x01"
    data += struct.pack("<iBB", f["date"], f["channel"], len(name)) + name
    data += struct.pack("<B", 0) + bytes(32)
    data += minute_map(f.get("map"))
    if f.get("version", 1) == 1:
        data += struct.pack("<BB", 25, 30) + bytes(16)
    count = f["count"]
    data += struct.pack("<I", count)
    times = f.get("times", [])
    for i in range(count):
        data += struct.pack("<ii", 1000 * i, times[i] if i < len(times) else 120000)
    return data


def idx(f):
    year, month, day, hour, minute, second = f["start"]
    ms = f.get("ms", [])
    data = struct.pack("<iiH", 1, 2, len(ms))
    data += struct.pack("<9i", second, minute, hour, day, month - 1, year - 1900, 0, 0, 0)
    data += struct.pack("<ii", 0, 0) + bytes(240)
    assert len(data) == 294
    for i, v in enumerate(ms):
        data += struct.pack("<iiii", 4096 * i, v, 0, 0)
    return data


def cache_global(f):
    return struct.pack("<4i", *f["values"])


def cache_day(f):
    return minute_map(f.get("map"))


WRITERS = {"rdx": rdx, "ttx": ttx, "idx": idx, "global": cache_global, "day": cache_day}


def write(f):
    data = WRITERS[f["kind"]](f)
    if f.get("cut") is not None:
        data = data[: f["cut"]]
    os.makedirs(os.path.dirname(f["path"]), exist_ok=True)
    with open(f["path"], "wb") as out:
        out.write(data)


def reference_runs(q):
    """Walks the day's 1440 wall-clock minutes as the recording states them:
    recorded times carry no zone, so the process zone named in "tz" changes
    nothing. A second is the wall-clock time counted as if it were UTC."""
    day = datetime.date.fromisoformat(q["date"])
    m = minute_map(q.get("map"))
    lo = q.get("lo")
    hi = q.get("hi")
    midnight = datetime.datetime(day.year, day.month, day.day, tzinfo=datetime.timezone.utc)
    runs = []
    current = None  # [type, first second, minutes]

    def close():
        nonlocal current
        if current:
            runs.append([current[0], current[1], current[1] + current[2] * 60 - 1])
        current = None

    for index in range(1440):
        second = int((midnight + datetime.timedelta(minutes=index)).timestamp())
        if (lo is None or second >= lo) and (hi is None or second <= hi):
            v = m[index]
            if current and v != current[0]:
                close()
            if not current and v:
                current = [v, second, 0]
            if current:
                current[2] += 1
    close()
    return runs


def main():
    request = json.load(sys.stdin)
    for f in request.get("files", []):
        write(f)
    print(json.dumps({"runs": [reference_runs(q) for q in request.get("runs", [])]}))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""An independent reader and writer of the recent-file list "history", for the
tests: a big-endian stream of a signed 32-bit entry count, then per entry its
path (unsigned 32-bit byte length, 0xffffffff for a null string, UTF-16BE code
units) and its URL list (unsigned 32-bit count, each URL as a byte array:
32-bit length, 0xffffffff for an invalid URL, then its encoded form).

  history_codec.py decode FILE        prints the entries as JSON
  history_codec.py encode FILE JSON   writes FILE from such JSON

JSON: {"count": N, "entries": [{"path": str or null, "urls": [str or null]}]}."""
import json
import struct
import sys

NULL = 0xFFFFFFFF


def decode(data):
    pos = 0

    def take(n):
        nonlocal pos
        if pos + n > len(data):
            raise ValueError("truncated at byte %d" % pos)
        chunk = data[pos:pos + n]
        pos += n
        return chunk

    def u32():
        return struct.unpack(">I", take(4))[0]

    count = struct.unpack(">i", take(4))[0]
    entries = []
    for _ in range(count):
        length = u32()
        path = None if length == NULL else take(length).decode("utf-16-be")
        urls = []
        for _ in range(u32()):
            size = u32()
            urls.append(None if size == NULL else take(size).decode("ascii"))
        entries.append({"path": path, "urls": urls})
    if pos != len(data):
        raise ValueError("%d bytes after the last entry" % (len(data) - pos))
    return {"count": count, "entries": entries}


def encode(doc):
    out = [struct.pack(">i", len(doc["entries"]))]
    for entry in doc["entries"]:
        if entry["path"] is None:
            out.append(struct.pack(">I", NULL))
        else:
            raw = entry["path"].encode("utf-16-be")
            out.append(struct.pack(">I", len(raw)) + raw)
        out.append(struct.pack(">I", len(entry["urls"])))
        for url in entry["urls"]:
            if url is None:
                out.append(struct.pack(">I", NULL))
            else:
                raw = url.encode("ascii")
                out.append(struct.pack(">I", len(raw)) + raw)
    return b"".join(out)


def main(argv):
    if len(argv) == 3 and argv[1] == "decode":
        with open(argv[2], "rb") as f:
            print(json.dumps(decode(f.read()), ensure_ascii=False))
        return 0
    if len(argv) == 4 and argv[1] == "encode":
        with open(argv[2], "wb") as f:
            f.write(encode(json.loads(argv[3])))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

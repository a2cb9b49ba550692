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

# The shared reader sits beside this script; no byte-code is left in the sources.
sys.dont_write_bytecode = True
from qdatastream import Reader, pack_bytes, pack_string


def decode(data):
    stream = Reader(data)
    count = stream.i32()
    entries = []
    for _ in range(count):
        path = stream.string()
        urls = []
        for _ in range(stream.u32()):
            raw = stream.bytes()
            urls.append(None if raw is None else raw.decode("ascii"))
        entries.append({"path": path, "urls": urls})
    stream.expect_end("the last entry")
    return {"count": count, "entries": entries}


def encode(doc):
    out = [struct.pack(">i", len(doc["entries"]))]
    for entry in doc["entries"]:
        out.append(pack_string(entry["path"]))
        out.append(struct.pack(">I", len(entry["urls"])))
        for url in entry["urls"]:
            out.append(pack_bytes(None if url is None else url.encode("ascii")))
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

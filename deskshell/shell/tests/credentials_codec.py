#!/usr/bin/python3
"""An independent reader of the credentials file "mm", for the tests: a
big-endian stream of a signed 32-bit element count, then per element an
unsigned 32-bit byte length (0xffffffff for a null string) and UTF-16BE code
units.

  credentials_codec.py decode FILE SECRET

prints the elements as a JSON list, with the Base64 elements 2 and 4 decoded,
and fails when SECRET (the plain password) occurs in the file in any of its
plain forms (UTF-8, UTF-16BE, or Base64 of its UTF-8 bytes)."""
import base64
import json
import sys

# The shared reader sits beside this script; no byte-code is left in the sources.
sys.dont_write_bytecode = True
from qdatastream import Reader


def decode(data):
    stream = Reader(data)
    elements = [stream.string() for _ in range(stream.i32())]
    stream.expect_end("the list")
    return elements


def plain_forms(secret):
    raw = secret.encode("utf-8")
    b64 = base64.b64encode(raw)
    return [raw, secret.encode("utf-16-be"), b64, b64.decode("ascii").encode("utf-16-be")]


def main():
    if len(sys.argv) != 4 or sys.argv[1] != "decode":
        sys.exit(__doc__)
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    elements = decode(data)
    for form in plain_forms(sys.argv[3]):
        if form in data:
            sys.exit("the plain password occurs in the file")
    if len(elements) != 6:
        sys.exit("%d elements, not 6" % len(elements))
    out = {
        "elements": elements,
        "account": base64.b64decode(elements[2]).decode("utf-8"),
        "flag": base64.b64decode(elements[4]).decode("utf-8"),
    }
    print(json.dumps(out))


if __name__ == "__main__":
    main()

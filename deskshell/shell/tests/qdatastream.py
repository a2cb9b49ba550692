"""Reading Qt's big-endian QDataStream forms, shared by the tests' independent
file codecs: 32-bit counts, QString (byte length, 0xffffffff for a null
string, UTF-16BE code units) and QByteArray (byte length, 0xffffffff for a
null array, the bytes)."""
import struct

NULL = 0xFFFFFFFF


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("truncated at byte %d" % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def i32(self):
        return struct.unpack(">i", self.take(4))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def string(self):
        length = self.u32()
        return None if length == NULL else self.take(length).decode("utf-16-be")

    def bytes(self):
        length = self.u32()
        return None if length == NULL else self.take(length)

    def expect_end(self, what):
        if self.pos != len(self.data):
            raise ValueError("%d bytes after %s" % (len(self.data) - self.pos, what))


def pack_string(text):
    if text is None:
        return struct.pack(">I", NULL)
    raw = text.encode("utf-16-be")
    return struct.pack(">I", len(raw)) + raw


def pack_bytes(raw):
    if raw is None:
        return struct.pack(">I", NULL)
    return struct.pack(">I", len(raw)) + raw

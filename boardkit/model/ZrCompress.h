#pragma once

#include <cstdint>

// Packed files: the form in which audit results travel between the audit
// drivers and the job download client. A packed file is a 24-byte header
// followed by an aPLib compressed stream; all header fields are 32-bit
// unsigned little-endian numbers:
//
//   offset  0  tag            0x32335041, the bytes "AP32"
//   offset  4  header size    24 (a reader accepts any size of at least 24)
//   offset  8  packed size    bytes of the stream behind the header
//   offset 12  packed CRC     CRC-32 of those bytes
//   offset 16  unpacked size  bytes of the unpacked data, at least 1
//   offset 20  unpacked CRC   CRC-32 of the unpacked data
//
// The CRC-32 is zlib's (reflected, polynomial 0xEDB88320). The stream starts
// at the offset the header size gives.
//
// Buffers handed out through an out-parameter are arrays that the caller
// frees with delete[]. On entry such a parameter holds null or a buffer that
// may be freed that way: the operation frees it first, and leaves it null on
// failure. Results are 0 or a size on success and -1 on any failure; no
// exception leaves these operations. Paths are UTF-8 and may use "\" or "/".
constexpr std::uint32_t kZrPackTag = 0x32335041u;
constexpr int kZrPackHeaderSize = 24;

class ZrCompress {
public:
    // Packs length bytes into a new buffer in out and returns the packed file
    // size, header included. -1 when data is null, length is not positive or
    // the packed file would not fit in the result.
    int CompressMemory(const char* data, int length, char*& out);
    // Packs the whole source file into the target file (created or replaced),
    // returns 0. -1 when the source cannot be read, packing fails (an empty
    // source or one of 4 GiB or more included, which the header's 32-bit size
    // cannot hold; no target is written then) or the target cannot be
    // written. Sizes are 64-bit throughout, so sources over 2 GiB are packed.
    int CompressFile(const char* sourcePath, const char* targetPath);
    // Checks and unpacks a packed file in memory into a new buffer of exactly
    // the unpacked size and returns that size. -1 when the header is short or
    // wrong, the stream runs past the buffer, a CRC does not match, the stream
    // is damaged or does not give the unpacked size, the unpacked size does not
    // fit in the result, or its buffer cannot be had.
    int DecompressMemory(const char* data, int length, char*& out);
    // DecompressMemory on the whole file; -1 when it cannot be read or is
    // over 2 GiB (the result is an int; DecompressFile takes such files).
    // The buffer carries no terminating zero.
    int DecompressFileToMemory(const char* path, char*& out);
    // Unpacks the source file into the target file (created or replaced) and
    // returns 0; -1 when the source cannot be read or unpacked (no target is
    // written then) or the target cannot be written. Sizes are 64-bit, so
    // packed files and contents over 2 GiB are unpacked.
    int DecompressFile(const char* sourcePath, const char* targetPath);

private:
    // Audit packs of another kind are not recognised.
    static bool IsAuditPack(const char* data);
};

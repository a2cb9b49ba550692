#pragma once

#include <cstddef>

// A codec of the aPLib compressed stream, the stream carried inside packed
// result files. Streams written here decode with any aPLib depacker, and the
// depacker reads streams from any aPLib packer.
//
// The stream starts with the first byte verbatim. Then codes follow, each
// introduced by tag bits; tag bits are taken most significant first from tag
// bytes that sit in the byte stream where the first bit of each new tag byte
// is needed. A gamma number (at least 2) starts at 1 and takes a pair of bits
// per step: the next lower bit of the value, then 1 when another pair follows.
//
//   0 + byte                 one literal byte
//   1 1 1 + four bits        one byte from 1 to 15 back; offset 0 writes a zero
//   1 1 0 + byte             offset byte >> 1 (1..127), length 2 + (byte & 1);
//                            byte 0 ends the stream
//   1 0 + gamma 2 + gamma    after a literal or a one-byte code: the previous
//                            match offset again, length from the gamma
//   1 0 + gamma + byte + gamma
//                            match: offset high part gamma - 3 (gamma - 2 right
//                            after another match), low byte; length the second
//                            gamma, plus 1 from offset 1280 and again from
//                            32000 on, plus 2 below offset 128
//
// The packer is a greedy matcher over a 64 KiB window with hash chains, and
// never needs more than MaxPackedSize bytes. The depacker checks every read
// of its input and every write and back-reference of its output.
namespace platform::aplib {

// Result of Pack and Depack on failure.
constexpr std::size_t kError = static_cast<std::size_t>(-1);

// Work memory of the packer, allocated per call: 640 KiB.
constexpr std::size_t kWorkMemSize = 0xA0000;

// The most bytes that packing n bytes can take: n + n / 8 + 64.
std::size_t MaxPackedSize(std::size_t n);

// Packs n bytes (1 to 2^32 - 1) into at most capacity bytes of dst and
// returns the stream size; kError when n is out of range, a pointer is null,
// the capacity does not suffice or the work memory cannot be had.
std::size_t Pack(const unsigned char* src, std::size_t n, unsigned char* dst, std::size_t capacity);

// Unpacks the stream in src[0, length) into at most capacity bytes of dst and
// returns the number of bytes written. kError when the stream ends before its
// end code, when it would write more than capacity bytes, or when a match
// reaches back before the start of the output. Bytes after the end code are
// ignored. Bytes of dst after the returned count, up to the capacity, may
// have been written too.
std::size_t Depack(const unsigned char* src, std::size_t length, unsigned char* dst, std::size_t capacity);

}  // namespace platform::aplib

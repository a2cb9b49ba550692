#include "boardkit/model/ZrCompress.h"

#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "boardkit/model/ZrPathUtil.h"
#include "platform/Aplib.h"

namespace {

using Bytes = std::unique_ptr<char[]>;

std::uint32_t Crc32(const char* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data), size));
}

void Put32(char* p, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

std::uint32_t Get32(const char* p) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(p[k]);
    return v;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const char* path, const char* mode) {
    if (!path) return nullptr;
    return File(std::fopen(StandardPathPos(path).c_str(), mode));
}

// Reads a whole regular file of at most limit bytes.
bool ReadWholeFile(const char* path, std::uint64_t limit, Bytes& data, std::size_t& size) {
    File f = Open(path, "rb");
    if (!f) return false;
    struct stat st {};
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > limit)
        return false;
    size = static_cast<std::size_t>(st.st_size);
    data.reset(new (std::nothrow) char[size > 0 ? size : 1]);
    if (!data) return false;
    return std::fread(data.get(), 1, size, f.get()) == size;
}

bool WriteWholeFile(const char* path, const char* data, std::size_t size) {
    File f = Open(path, "wb");
    if (!f) return false;
    const bool written = std::fwrite(data, 1, size, f.get()) == size;
    return std::fclose(f.release()) == 0 && written;
}

// The header's size fields are 32-bit: no packed file holds more than this
// many bytes, nor unpacks to more than 4 GiB - 1.
constexpr std::uint64_t kLargestPackedFile = std::uint64_t{UINT32_MAX} * 2;

// Packs n bytes (1 to 4 GiB - 1) into a new buffer: the packed file, header
// included, and its size.
bool PackBytes(const char* data, std::size_t n, Bytes& out, std::size_t& outSize) {
    if (!data || n == 0 || n > UINT32_MAX) return false;
    const std::size_t capacity = kZrPackHeaderSize + platform::aplib::MaxPackedSize(n);
    Bytes buffer(new (std::nothrow) char[capacity]);
    if (!buffer) return false;
    char* header = buffer.get();
    Put32(header + 0, kZrPackTag);
    Put32(header + 4, kZrPackHeaderSize);
    Put32(header + 16, static_cast<std::uint32_t>(n));
    Put32(header + 20, Crc32(data, n));
    auto* stream = reinterpret_cast<unsigned char*>(header + kZrPackHeaderSize);
    const std::size_t packed =
        platform::aplib::Pack(reinterpret_cast<const unsigned char*>(data), n, stream, capacity - kZrPackHeaderSize);
    if (packed == platform::aplib::kError || packed > UINT32_MAX) return false;
    Put32(header + 8, static_cast<std::uint32_t>(packed));
    Put32(header + 12, Crc32(header + kZrPackHeaderSize, packed));
    out = std::move(buffer);
    outSize = packed + kZrPackHeaderSize;
    return true;
}

// Checks and unpacks a packed file of length bytes into a new buffer of
// exactly the unpacked size.
bool UnpackBytes(const char* data, std::size_t length, Bytes& out, std::size_t& outSize) {
    if (!data || length < static_cast<std::size_t>(kZrPackHeaderSize)) return false;
    const std::uint32_t headerSize = Get32(data + 4);
    const std::uint32_t packedSize = Get32(data + 8);
    const std::uint32_t unpackedSize = Get32(data + 16);
    if (Get32(data) != kZrPackTag || headerSize < static_cast<std::uint32_t>(kZrPackHeaderSize)) return false;
    if (std::uint64_t{headerSize} + packedSize > static_cast<std::uint64_t>(length)) return false;
    const char* stream = data + headerSize;
    if (Crc32(stream, packedSize) != Get32(data + 12)) return false;
    // The header alone decides the size asked for here, and packed files
    // come from a server: a size that cannot be had fails instead of throwing.
    if (unpackedSize == 0) return false;
    Bytes buffer(new (std::nothrow) char[unpackedSize]);
    if (!buffer) return false;
    const std::size_t unpacked = platform::aplib::Depack(reinterpret_cast<const unsigned char*>(stream), packedSize,
                                                         reinterpret_cast<unsigned char*>(buffer.get()), unpackedSize);
    if (unpacked != unpackedSize || Crc32(buffer.get(), unpacked) != Get32(data + 20)) return false;
    out = std::move(buffer);
    outSize = unpacked;
    return true;
}

// Reads the source (at most limit bytes), turns it with the step and writes
// the result to the target; no target is written when the step fails.
bool TransformFile(const char* sourcePath, std::uint64_t limit, const char* targetPath,
                   bool (*step)(const char*, std::size_t, Bytes&, std::size_t&)) {
    try {
        Bytes source;
        std::size_t size = 0;
        if (!ReadWholeFile(sourcePath, limit, source, size)) return false;
        Bytes result;
        std::size_t resultSize = 0;
        const bool ok = step(source.get(), size, result, resultSize);
        source.reset();
        return ok && WriteWholeFile(targetPath, result.get(), resultSize);
    } catch (...) {
        return false;
    }
}

}  // namespace

int ZrCompress::CompressMemory(const char* data, int length, char*& out) {
    delete[] out;
    out = nullptr;
    if (!data || length <= 0) return -1;
    Bytes packed;
    std::size_t size = 0;
    if (!PackBytes(data, static_cast<std::size_t>(length), packed, size) || size > static_cast<std::size_t>(INT_MAX))
        return -1;
    out = packed.release();
    return static_cast<int>(size);
}

int ZrCompress::CompressFile(const char* sourcePath, const char* targetPath) {
    if (!TransformFile(sourcePath, UINT32_MAX, targetPath, PackBytes)) return -1;
    // The packed file is complete once written and closed: a reader sees it
    // at once, so the call returns without a wait.
    return 0;
}

int ZrCompress::DecompressMemory(const char* data, int length, char*& out) {
    delete[] out;
    out = nullptr;
    if (!data || length < kZrPackHeaderSize) return -1;
    // The result is an int: larger contents are refused before anything is
    // allocated for them (DecompressFile takes them).
    if (Get32(data + 16) > static_cast<std::uint32_t>(INT_MAX)) return -1;
    Bytes unpacked;
    std::size_t size = 0;
    if (!UnpackBytes(data, static_cast<std::size_t>(length), unpacked, size)) return -1;
    out = unpacked.release();
    return static_cast<int>(size);
}

int ZrCompress::DecompressFileToMemory(const char* path, char*& out) {
    delete[] out;
    out = nullptr;
    try {
        Bytes source;
        std::size_t size = 0;
        if (!ReadWholeFile(path, INT_MAX, source, size)) return -1;
        return DecompressMemory(source.get(), static_cast<int>(size), out);
    } catch (...) {
        return -1;
    }
}

int ZrCompress::DecompressFile(const char* sourcePath, const char* targetPath) {
    return TransformFile(sourcePath, kLargestPackedFile, targetPath, UnpackBytes) ? 0 : -1;
}

bool ZrCompress::IsAuditPack(const char*) {
    return false;
}

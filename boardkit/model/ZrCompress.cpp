#include "boardkit/model/ZrCompress.h"

#include <sys/stat.h>
#include <zlib.h>

#include <climits>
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

// Reads a whole regular file of at most INT_MAX bytes.
bool ReadWholeFile(const char* path, Bytes& data, int& size) {
    File f = Open(path, "rb");
    if (!f) return false;
    struct stat st {};
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT_MAX) return false;
    size = static_cast<int>(st.st_size);
    data.reset(new (std::nothrow) char[size > 0 ? size : 1]);
    if (!data) return false;
    return std::fread(data.get(), 1, static_cast<std::size_t>(size), f.get()) == static_cast<std::size_t>(size);
}

bool WriteWholeFile(const char* path, const char* data, int size) {
    File f = Open(path, "wb");
    if (!f) return false;
    const bool written =
        std::fwrite(data, 1, static_cast<std::size_t>(size), f.get()) == static_cast<std::size_t>(size);
    return std::fclose(f.release()) == 0 && written;
}

}  // namespace

int ZrCompress::CompressMemory(const char* data, int length, char*& out) {
    delete[] out;
    out = nullptr;
    if (!data || length <= 0) return -1;
    const auto n = static_cast<std::size_t>(length);
    const std::size_t capacity = kZrPackHeaderSize + platform::aplib::MaxPackedSize(n);
    Bytes buffer(new (std::nothrow) char[capacity]);
    if (!buffer) return -1;
    char* header = buffer.get();
    Put32(header + 0, kZrPackTag);
    Put32(header + 4, kZrPackHeaderSize);
    Put32(header + 16, static_cast<std::uint32_t>(n));
    Put32(header + 20, Crc32(data, n));
    auto* stream = reinterpret_cast<unsigned char*>(header + kZrPackHeaderSize);
    const std::size_t packed =
        platform::aplib::Pack(reinterpret_cast<const unsigned char*>(data), n, stream, capacity - kZrPackHeaderSize);
    if (packed == platform::aplib::kError || packed > static_cast<std::size_t>(INT_MAX - kZrPackHeaderSize)) return -1;
    Put32(header + 8, static_cast<std::uint32_t>(packed));
    Put32(header + 12, Crc32(header + kZrPackHeaderSize, packed));
    out = buffer.release();
    return static_cast<int>(packed) + kZrPackHeaderSize;
}

int ZrCompress::CompressFile(const char* sourcePath, const char* targetPath) {
    try {
        Bytes source;
        int size = 0;
        if (!ReadWholeFile(sourcePath, source, size)) return -1;
        char* packed = nullptr;
        const int packedSize = CompressMemory(source.get(), size, packed);
        source.reset();
        if (packedSize < 0) return -1;
        const Bytes owner(packed);
        if (!WriteWholeFile(targetPath, packed, packedSize)) return -1;
    } catch (...) {
        return -1;
    }
    // The packed file is complete once written and closed: a reader sees it
    // at once, so the call returns without a wait.
    return 0;
}

int ZrCompress::DecompressMemory(const char* data, int length, char*& out) {
    delete[] out;
    out = nullptr;
    if (!data || length < kZrPackHeaderSize) return -1;
    const std::uint32_t headerSize = Get32(data + 4);
    const std::uint32_t packedSize = Get32(data + 8);
    const std::uint32_t unpackedSize = Get32(data + 16);
    if (Get32(data) != kZrPackTag || headerSize < static_cast<std::uint32_t>(kZrPackHeaderSize)) return -1;
    if (std::uint64_t{headerSize} + packedSize > static_cast<std::uint64_t>(length)) return -1;
    const char* stream = data + headerSize;
    if (Crc32(stream, packedSize) != Get32(data + 12)) return -1;
    // The header alone decides the size asked for here, and packed files
    // come from a server: a size that cannot be had fails instead of throwing.
    if (unpackedSize == 0 || unpackedSize > static_cast<std::uint32_t>(INT_MAX)) return -1;
    Bytes buffer(new (std::nothrow) char[unpackedSize]);
    if (!buffer) return -1;
    const std::size_t unpacked = platform::aplib::Depack(reinterpret_cast<const unsigned char*>(stream), packedSize,
                                                         reinterpret_cast<unsigned char*>(buffer.get()), unpackedSize);
    if (unpacked != unpackedSize || Crc32(buffer.get(), unpacked) != Get32(data + 20)) return -1;
    out = buffer.release();
    return static_cast<int>(unpackedSize);
}

int ZrCompress::DecompressFileToMemory(const char* path, char*& out) {
    delete[] out;
    out = nullptr;
    try {
        Bytes source;
        int size = 0;
        if (!ReadWholeFile(path, source, size)) return -1;
        return DecompressMemory(source.get(), size, out);
    } catch (...) {
        return -1;
    }
}

int ZrCompress::DecompressFile(const char* sourcePath, const char* targetPath) {
    try {
        char* unpacked = nullptr;
        const int size = DecompressFileToMemory(sourcePath, unpacked);
        if (size < 0) return -1;
        const Bytes owner(unpacked);
        return WriteWholeFile(targetPath, unpacked, size) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

bool ZrCompress::IsAuditPack(const char*) {
    return false;
}

// Fuzz target for DecompressMemory. Built with clang and PELLORA_FUZZ=ON it
// is a libFuzzer program; otherwise a small driver runs the files named on
// its command line through it once each.
//
// An input whose first byte is even goes to DecompressMemory as it is (the
// header checks). Otherwise the rest of the input becomes the stream of a
// packed file whose packed CRC matches, claiming the unpacked size of the next
// two input bytes (times 16), so that the unpacker itself is fuzzed.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "boardkit/model/ZrCompress.h"

namespace {

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 24)) return 0;
    std::string packed;
    if (data[0] % 2 == 0) {
        packed.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else if (size >= 3) {
        const std::uint32_t claimed = 16u * (data[1] | (std::uint32_t{data[2]} << 8));
        packed.assign(24, '\0');
        packed.append(reinterpret_cast<const char*>(data) + 3, size - 3);
        Put32(packed, 0, kZrPackTag);
        Put32(packed, 4, kZrPackHeaderSize);
        Put32(packed, 8, static_cast<std::uint32_t>(size - 3));
        Put32(packed, 12, static_cast<std::uint32_t>(crc32(0, data + 3, static_cast<uInt>(size - 3))));
        Put32(packed, 16, claimed);
        Put32(packed, 20, 0);
    }
    char* out = nullptr;
    const int n = ZrCompress().DecompressMemory(packed.data(), static_cast<int>(packed.size()), out);
    if ((n < 0) != (out == nullptr)) std::abort();
    delete[] out;
    return 0;
}

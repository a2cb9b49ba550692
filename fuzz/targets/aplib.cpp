// The aPLib-format codec: the bytes unpacked as a packed stream, and packed
// and unpacked again, which must give them back.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/Aplib.h"

PELLORA_FUZZ_TARGET(aplib) {
    using namespace platform::aplib;
    std::vector<unsigned char> out(1 << 16);
    Depack(data, size, out.data(), out.size());
    if (size == 0) return 0;
    std::vector<unsigned char> packed(MaxPackedSize(size));
    const std::size_t n = Pack(data, size, packed.data(), packed.size());
    if (n == kError) return 0;
    std::vector<unsigned char> back(size);
    const std::size_t m = Depack(packed.data(), n, back.data(), back.size());
    if (m != size || std::memcmp(back.data(), data, size) != 0) std::abort();
    return 0;
}

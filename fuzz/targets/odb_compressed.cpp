// The reader of compressed ODB++ features files: the bytes as a packed file
// and as the packed data itself.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "jobarchive/OdbCompressed.h"

PELLORA_FUZZ_TARGET(odb_compressed) {
    fuzz::TempFile file(data, size, ".Z");
    std::string text;
    ReadOdbFeaturesText(file.Path().substr(0, file.Path().size() - 2), text, true);
    text.clear();
    ExpandCompressedData(std::string(reinterpret_cast<const char*>(data), size), text);
    return 0;
}

// The zip tool that unpacks downloaded conversion results: the first byte
// chooses the password (even: none, odd: "key"), the rest is the archive.
#include <string>

#include "deskshell/net/ZrZipUtil.h"
#include "fuzz/FuzzTarget.h"

PELLORA_FUZZ_TARGET(unzip) {
    if (size == 0) return 0;
    fuzz::TempFile file(data + 1, size - 1, ".zip");
    const std::string out = file.Folder() + "/out";
    ZrZipUtil zip;
    zip.UnzipToFolder(std::wstring(file.Path().begin(), file.Path().end()), std::wstring(out.begin(), out.end()),
                      (data[0] & 1) ? "key" : "");
    return 0;
}

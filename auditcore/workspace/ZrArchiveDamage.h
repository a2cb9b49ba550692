#pragma once

#include <string>
#include <vector>

// What an ODB++ import lacked when its archive was damaged or cut short (read
// as far as it was sound): the archive, why it could not be unpacked whole,
// and the parts missing ("misc/info", "<step>/profile", "<step>/<layer>").
// An empty reason: the archive was whole.
struct ZrArchiveDamage {
    std::wstring archive;
    std::string reason;
    std::vector<std::string> missing;
};

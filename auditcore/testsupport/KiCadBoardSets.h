#pragma once

// The KiCad demo boards that scripts/kicad_boards/make_kicad_boards.py plots
// into testdata/kicad-boards/: each board's clean set (Gerber X2, Excellon
// and KiCad's IPC-D-356 netlist) and the copper files of its two seeded
// variants, one track cut ("cut") and one bridge added ("bridge"). A variant
// is put together by copying the clean set and laying the variant's files
// over it. Header only; the tests define PELLORA_SOURCE_DIR.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kicad_boards {

namespace fs = std::filesystem;

inline fs::path Root() {
    return fs::path(PELLORA_SOURCE_DIR) / "testdata" / "kicad-boards";
}

// The boards the script plots.
inline const std::vector<std::string>& Boards() {
    static const std::vector<std::string> boards = {"ecc83-pp", "complex_hierarchy", "pic_programmer", "interf_u"};
    return boards;
}

// Whether every board's clean set and variants are present.
inline bool Present() {
    for (const std::string& b : Boards())
        for (const char* v : {"clean", "cut", "bridge"})
            if (!fs::is_directory(Root() / b / v)) return false;
    return true;
}

// The netlist of a board's clean set.
inline fs::path Netlist(const std::string& board) {
    return Root() / board / "clean" / (board + ".d356");
}

// Copies the variant ("clean", "cut" or "bridge") of the board into the
// empty folder `into`: the clean set with the variant's files over it.
// False when a file could not be copied.
inline bool Assemble(const std::string& board, const std::string& variant, const fs::path& into) {
    std::error_code ec;
    for (const char* part : {"clean", variant.c_str()}) {
        for (const fs::directory_entry& e : fs::directory_iterator(Root() / board / part, ec)) {
            fs::copy_file(e.path(), into / e.path().filename(), fs::copy_options::overwrite_existing, ec);
            if (ec) return false;
        }
        if (ec) return false;
    }
    return true;
}

}  // namespace kicad_boards

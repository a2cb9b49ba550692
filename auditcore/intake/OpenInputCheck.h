#pragma once

#include <string>
#include <vector>

// Looks at what the user asked to open before anything open is closed for
// it: whether it holds board data the import reads, a design file for the
// conversion service, or nothing usable, and then why. Also finds the layer
// files of a job folder whose Gerber and drill files lie in subfolders. Only
// reads; paths are local 8-bit paths.
namespace intake {

enum class OpenInput {
    Board,               // layer files, a folder holding them (also in subfolders), an ODB++ archive or job folder
    DesignFile,          // one native design file, for the conversion service
    Missing,             // nothing there
    EmptyFile,           // a file of 0 bytes
    FolderWithoutBoard,  // a folder without layer files or an ODB++ job
    NotBoardFile,        // a file that is no Gerber (RS-274X), Excellon, ODB++ or design file
};

// Subfolders below a job folder that are searched for layer files.
constexpr int kJobFolderDepth = 4;

// The verdict on a list of paths: Board as soon as one path holds board
// data, else the verdict on the first path (a design file only when it is
// the one path).
OpenInput CheckOpenInput(const std::vector<std::string>& paths);

// Whether the file's content is an RS-274X or Excellon layer.
bool IsLayerFile(const std::string& path);
// Whether the folder is an unpacked ODB++ job ("matrix/matrix" in it).
bool IsOdbJobFolder(const std::string& folder);

// The layer files below a folder that holds none itself (down to
// kJobFolderDepth levels; hidden entries, links and archives are left
// alone), in sorted order. Empty when the folder holds layer files directly
// or holds none at any depth.
std::vector<std::string> NestedLayerFiles(const std::string& folder);

}  // namespace intake

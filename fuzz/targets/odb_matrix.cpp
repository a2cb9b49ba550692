// The ODB++ matrix reader and the misc/info reader on the same bytes, with
// the layer kinds and unit that the job reader takes from them.
#include <filesystem>
#include <fstream>

#include "boardkit/model/ZrStringUtil.h"
#include "fuzz/FuzzTarget.h"
#include "jobarchive/MatrixParser.h"

PELLORA_FUZZ_TARGET(odb_matrix) {
    fuzz::TempFile file(data, size, "");
    const std::filesystem::path job = std::filesystem::path(file.Folder()) / "job";
    std::filesystem::create_directories(job / "matrix");
    std::filesystem::create_directories(job / "misc");
    std::filesystem::copy_file(file.Path(), job / "matrix/matrix");
    std::filesystem::copy_file(file.Path(), job / "misc/info");
    MatrixLists lists;
    MatrixParser(ZrStringToWString(job.string())).Parse(lists);
    for (const OdbKeyMap& layer : lists.layers) MatrixLayerType(layer);
    OdbKeyMap info;
    MiscInfoParser(ZrStringToWString(job.string())).Parse(info);
    JobUnitCode(info);
    return 0;
}

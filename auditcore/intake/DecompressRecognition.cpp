#include "auditcore/intake/DecompressRecognition.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace {

std::string LastPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDirRW(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec) && ::access(path.c_str(), R_OK | W_OK) == 0;
}

// "_copy" goes before the last "." of the file name, or at its end.
std::string WithCopySuffix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "_copy";
    return path.substr(0, dot) + "_copy" + path.substr(dot);
}

}  // namespace

DecompressRecognition::DecompressRecognition() : strExeDir(platform::ProgramDir()) {}

intake::RecognitionLists DecompressRecognition::Lists() const {
    intake::RecognitionLists l;
    l.vecJunkFolders = vecJunkFolders;
    l.vecJunkFiles = vecJunkFiles;
    l.vecJunkSuffixes = vecJunkSuffixes;
    l.vecJunkSuffixes2 = vecJunkSuffixes2;
    l.vecDescriptionSuffixes = vecDescriptionSuffixes;
    return l;
}

int DecompressRecognition::ParseRecognConfig() {
    intake::RecognitionLists l;
    l.Fill();
    vecJunkFolders = l.vecJunkFolders;
    vecJunkFiles = l.vecJunkFiles;
    vecJunkSuffixes = l.vecJunkSuffixes;
    vecJunkSuffixes2 = l.vecJunkSuffixes2;
    vecDescriptionSuffixes = l.vecDescriptionSuffixes;
    return 0;
}

int DecompressRecognition::AnalyzeResult() {
    bool autoAudit = true;
    std::map<std::string, std::vector<std::string>> folderMap;  // ascending path order
    for (CamFileAttribute& rec : vecCamFiles) {
        switch (rec.kind) {
            case kCamDesign: {
                FileAttri f{0, rec.beGerber, rec.tool, rec.version, rec.folder, rec.name};
                decResult.fileSets.push_back(f);
                break;
            }
            case kCamGerber:
            case kCamExcellon: {
                std::vector<std::string>& kinds = folderMap[rec.folder];
                const std::string v = rec.kind == kCamGerber ? "Rs274x" : "Excellon";
                if (std::find(kinds.begin(), kinds.end(), v) == kinds.end()) kinds.push_back(v);
                break;
            }
            case kCamOdb: {
                FileAttri f{2, rec.beGerber, "ODB", "ODB", rec.folder,
                            rec.name.empty() ? LastPart(rec.folder) : rec.name};
                decResult.fileSets.push_back(f);
                break;
            }
            case kCamDescription:
            case kCamGerberHeader:
            case kCamUnknown: {
                if (bSkipAppendix) break;
                if (rec.kind != kCamGerberHeader && !intake::CheckFileBySuffix(rec.name, "extrep")) autoAudit = false;
                std::error_code ec;
                if (!IsDirRW(strDescriptionDir)) fs::create_directory(strDescriptionDir, ec);
                const std::string source = rec.folder + "/" + rec.name;
                std::string target = strDescriptionDir + "/" + rec.name;
                if (!platform::CopyFile(source, target, false)) {
                    do {
                        target = WithCopySuffix(target);
                    } while (fs::exists(fs::symlink_status(target, ec)));
                    if (!fs::exists(fs::symlink_status(source, ec))) return -17;
                    if (!platform::CopyFile(source, target, true)) return -17;
                    rec.name = LastPart(target);
                }
                decResult.oriAppendixPath = strDescriptionDir;
                decResult.oriAppendixNames.push_back(rec.name);
                break;
            }
            default: break;
        }
    }
    decResult.autoAuditResult = (decResult.oriAppendixNames.empty() || autoAudit) ? 1 : 0;
    if (nResultMode == 1 || nResultMode == 4) return 0;
    return TreatGerberDir({folderMap.begin(), folderMap.end()});
}

int DecompressRecognition::TreatGerberDir(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& folders) {
    std::vector<std::string> gerberOnly, drillOnly;
    for (const auto& [folder, kinds] : folders) {
        const bool gerber = std::find(kinds.begin(), kinds.end(), "Rs274x") != kinds.end();
        const bool drill = std::find(kinds.begin(), kinds.end(), "Excellon") != kinds.end();
        if (gerber && drill) {
            if (const int code = SaveGerberToResult(folder, std::string())) return code;
        } else if (gerber) {
            gerberOnly.push_back(folder);
        } else if (drill) {
            drillOnly.push_back(folder);
        }
    }
    if (gerberOnly.empty() && drillOnly.empty()) return 0;
    if (gerberOnly.size() == 1 && drillOnly.size() == 1) return SaveGerberToResult(gerberOnly[0], drillOnly[0]);
    if (!drillOnly.empty()) return -9;
    for (const std::string& folder : gerberOnly)
        if (const int code = SaveGerberToResult(folder, std::string())) return code;
    return 0;
}

int DecompressRecognition::SaveGerberToResult(const std::string& gerberDir, const std::string& drillDir) {
    FileAttri f{1, false, "gbr", "GERBER", std::string(), LastPart(gerberDir)};
    std::string target;
    if (const int code = CreateNewGerberDir(target)) return code;
    if (IsDirRW(gerberDir))
        if (const int code = CopyGerberToNewDir(gerberDir, target)) return code;
    if (IsDirRW(drillDir))
        if (const int code = CopyGerberToNewDir(drillDir, target)) return code;
    f.filePath = target;
    decResult.fileSets.push_back(f);
    return 0;
}

int DecompressRecognition::CreateNewGerberDir(std::string& path) {
    // Formatted without a length limit.
    path = strGerberDir + "/" + strGerberName + "_" + std::to_string(nGerberDirIndex);
    ++nGerberDirIndex;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (fs::is_directory(st)) return platform::ClearDir(path) ? 0 : -20;
    if (fs::exists(st) || fs::is_symlink(st)) return -20;
    return fs::create_directory(path, ec) ? 0 : -20;
}

int DecompressRecognition::CopyGerberToNewDir(const std::string& source, const std::string& target) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDir(source, entries)) return -5;
    int code = 0;
    for (const platform::DirEntry& e : entries) {
        if (!e.isFile) continue;  // folders are not copied; links are never followed
        const std::string from = source + "/" + e.name;
        const std::string to = target + "/" + e.name;
        std::error_code ec;
        if (!platform::CopyFile(from, to, true) || !fs::exists(to, ec)) code = -21;
    }
    return code;
}

/*
 * Unpacks an archive, walks the resulting tree and sorts what it finds into records in
 * vecCamFiles, from which AnalyzeResult then builds the file sets, appendix copies and Gerber
 * folders of decResult. Unpacking and walking call each other: TreatFolder passes a nested archive
 * to TreatCompressFile, which unpacks it and walks the new folder in turn. ParseRecognConfig must
 * run before the walk, because the junk and description tests read its lists. A nonzero code ends
 * the walk and travels up unchanged. Records and the Gerber folder index carry on from their last
 * values, so an object serves one run.
 */
#include "auditcore/intake/DecompressRecognition.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "auditcore/intake/DesignFileCheck.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace {

// A path without "/" comes back whole, and one ending in "/" gives an empty string.
std::string LastPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An empty path gives false, which SaveGerberToResult relies on when there is no separate drill
// folder.
bool IsDirRW(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec) && ::access(path.c_str(), R_OK | W_OK) == 0;
}

// "_copy" goes before the last "." of the file name, or at its end.
std::string WithCopySuffix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last "/" belongs to a folder: "/a.b/readme" becomes "/a.b/readme_copy",
    // while "/a/readme.txt" becomes "/a/readme_copy.txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "_copy";
    return path.substr(0, dot) + "_copy" + path.substr(dot);
}

std::string Trim(const std::string& text) {
    const std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    const std::size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

// Clears a caller-given folder; ClearDir refuses the dangerous ones (empty,
// "/", home, links) and a folder that is not there needs no clearing.
void ClearIfFolder(const std::string& folder) {
    // symlink_status looks at the link itself, so a link to a folder does not count as a folder
    // and is left alone.
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(folder, ec))) platform::ClearDir(folder);
}

// Depth-first search for a subfolder with the lower-case name.
bool FindNamedDir(const std::string& folder, const std::string& lowerName, std::string& dir) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDir(folder, entries)) return false;
    for (const platform::DirEntry& e : entries) {
        if (!e.isDir) continue;
        const std::string path = folder + "/" + e.name;
        // The name is tested before going deeper, but an earlier sibling's whole subtree comes
        // first: if "a" is listed before "ok", "a/ok" wins over "ok".
        if (intake::LowerAscii(e.name) == lowerName) {
            dir = path;
            return true;
        }
        if (FindNamedDir(path, lowerName, dir)) return true;
    }
    return false;
}

// The folder name a nested archive unpacks into: its file name without the
// suffix, with separators and leading dots made "_" (so "...zip" gives "__",
// never ".."), trimmed; "_" when nothing is left.
std::string NestedFolderName(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    // Trimming comes before the dots are replaced, so leading spaces cannot shield them: " ...zip"
    // is cut to " ..", trimmed to ".." and ends as "__".
    std::string name = Trim(dot == std::string::npos ? fileName : fileName.substr(0, dot));
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    for (char& c : name) {
        if (c != '.') break;
        c = '_';
    }
    return name.empty() ? std::string("_") : name;
}

// A path not used yet inside `folder` for that name: the name itself, else
// the name with "_2", "_3", ... appended.
std::string FreshPath(const std::string& folder, const std::string& name) {
    std::error_code ec;
    std::string path = folder + "/" + name;
    // A dangling link also counts as taken, since the link itself is examined and not its target.
    for (int n = 2; fs::exists(fs::symlink_status(path, ec)); ++n) path = folder + "/" + name + "_" + std::to_string(n);
    return path;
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

// Replaces all five lists with what Fill sets, so entries a caller added before starting an
// operation are lost.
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

// Design files and ODB++ jobs become file sets at once, in record order. Gerber and drill files
// are only grouped by folder here, and their sets follow in TreatGerberDir once all folders are
// known.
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
                // Each kind is kept once per folder: twelve Gerber files and two drill files leave
                // just "Rs274x" and "Excellon".
                if (std::find(kinds.begin(), kinds.end(), v) == kinds.end()) kinds.push_back(v);
                break;
            }
            case kCamOdb: {
                // A job that is a folder has an empty record name, so the folder's last part
                // serves as its name; a .tgz job keeps its file name.
                FileAttri f{2, rec.beGerber, "ODB", "ODB", rec.folder,
                            rec.name.empty() ? LastPart(rec.folder) : rec.name};
                decResult.fileSets.push_back(f);
                break;
            }
            case kCamDescription:
            case kCamGerberHeader:
            case kCamUnknown: {
                // Leaves before autoAudit is touched, so skipped files have no effect on
                // autoAuditResult.
                if (bSkipAppendix) break;
                // One description or unknown file that fails the "extrep" suffix check is enough
                // to clear the flag for the whole archive; a Gerber header file never clears it.
                if (rec.kind != kCamGerberHeader && !intake::CheckFileBySuffix(rec.name, "extrep")) autoAudit = false;
                std::error_code ec;
                // Makes one level only, so the parent must exist. An error is not reported here
                // but shows up as a failed copy below.
                if (!IsDirRW(strDescriptionDir)) fs::create_directory(strDescriptionDir, ec);
                const std::string source = rec.folder + "/" + rec.name;
                std::string target = strDescriptionDir + "/" + rec.name;
                // Files from different folders share this one target folder. After a failed first
                // copy the name grows until it is free: "readme.txt", "readme_copy.txt",
                // "readme_copy_copy.txt".
                if (!platform::CopyFile(source, target, false)) {
                    do {
                        target = WithCopySuffix(target);
                    } while (fs::exists(fs::symlink_status(target, ec)));
                    if (!fs::exists(fs::symlink_status(source, ec))) return -17;
                    if (!platform::CopyFile(source, target, true)) return -17;
                    // rec is a reference, so the entry in vecCamFiles takes the stored name too
                    // and agrees with oriAppendixNames.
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
    // In these two modes folders of Gerber and drill files get no file set, so an archive holding
    // nothing else ends with -10 in decResult.
    if (nResultMode == 1 || nResultMode == 4) return 0;
    return TreatGerberDir({folderMap.begin(), folderMap.end()});
}

// A folder holding both kinds makes a set by itself. The rest are paired only when there is
// exactly one Gerber folder and one drill folder, for example "top" and "drill".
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
    // With any other count there is no telling which Gerber folder a drill folder belongs to: two
    // Gerber folders and one drill folder give -9, two Gerber folders alone give two sets.
    if (!drillOnly.empty()) return -9;
    for (const std::string& folder : gerberOnly)
        if (const int code = SaveGerberToResult(folder, std::string())) return code;
    return 0;
}

// The set is named after the source Gerber folder but points to the new one, and it is added only
// after both copies have succeeded.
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
    // Advances before the folder is made, so a failed attempt uses up its number as well. With the
    // name "job" the folders are "job_1", "job_2" and so on.
    ++nGerberDirIndex;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    // A folder left from before is emptied and used again; a file or link in its place gives -20
    // and is not replaced.
    if (fs::is_directory(st)) return platform::ClearDir(path) ? 0 : -20;
    if (fs::exists(st) || fs::is_symlink(st)) return -20;
    return fs::create_directory(path, ec) ? 0 : -20;
}

// Takes all the regular files directly in the folder, not just those recognised as Gerber or drill
// data.
int DecompressRecognition::CopyGerberToNewDir(const std::string& source, const std::string& target) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDir(source, entries)) return -5;
    int code = 0;
    for (const platform::DirEntry& e : entries) {
        if (!e.isFile) continue;  // folders are not copied; links are never followed
        const std::string from = source + "/" + e.name;
        const std::string to = target + "/" + e.name;
        std::error_code ec;
        // A failed file does not stop the loop: the remaining ones are still copied and -21 is
        // returned at the end.
        if (!platform::CopyFile(from, to, true) || !fs::exists(to, ec)) code = -21;
    }
    return code;
}

// Judges a file by its suffix alone, ignoring case; the content is not read. A folder named
// "x.zip" is still a folder, because that test comes first.
int DecompressRecognition::CheckFileType(const std::string& path) {
    if (path.empty()) return kDecMissing;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) return kDecMissing;
    if (fs::is_directory(st)) return kDecFolder;
    // A dot in a folder name does no harm: "/a.zip/readme" gives the suffix "zip/readme", which
    // matches nothing.
    const std::size_t dot = path.rfind('.');
    const std::string suffix = dot == std::string::npos ? std::string() : intake::LowerAscii(path.substr(dot + 1));
    if (suffix == "rar" || suffix == "zip" || suffix == "7z" || suffix == "iso") return kDecArchive;
    if (suffix == "tgz") return kDecOdbArchive;
    return kDecOtherFile;
}

int DecompressRecognition::DoDecompressOperation() {
    // Read access is all the recognition needs; a file still being written
    // by its sender gets 12 tries, 100 ms apart.
    for (int attempt = 0;; ++attempt) {
        if (::access(strInputPath.c_str(), R_OK) == 0) break;
        // Attempt 11 is the twelfth try, reached after eleven waits or about 1.1 seconds.
        if (attempt == 11) return -18;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Clearing waits until the input is readable, so a return of -18 leaves earlier output in
    // place. The input itself must not lie in one of these folders.
    ClearIfFolder(strDecompressDir);
    ClearIfFolder(strDescriptionDir);
    ClearIfFolder(strGerberDir);
    ParseRecognConfig();
    if (CheckFileType(strInputPath) != kDecArchive) return -1;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(strInputPath, ec);
    nFileSize = ec ? 0 : static_cast<long long>(size);

    nResultCode = TreatCompressFile(strInputPath, strDecompressDir, 1);
    if (nResultCode == 0) nResultCode = AnalyzeResult();
    decResult.nDecResult = nResultCode;
    // Sets built before the failure are dropped, but appendix names and copies already made stay.
    if (nResultCode != 0) decResult.fileSets.clear();
    // Only decResult carries the -10; the return value and nResultCode remain 0, so a caller must
    // look at nDecResult to notice an empty result.
    if (nResultCode == 0 && decResult.fileSets.empty()) decResult.nDecResult = -10;
    // Rounds down: 1535 bytes give 1 KiB, and a file under 1024 bytes gives 0.
    decResult.iFileSize = static_cast<unsigned>(nFileSize / 1024);
    return nResultCode;
}

// The input archive unpacks into strDecompressDir itself, so the root has to count as inside
// itself.
bool DecompressRecognition::InsideUnpackRoot(const std::string& path) const {
    return platform::ResolvesInside(path, strDecompressDir);
}

int DecompressRecognition::Unpack(const std::string& archive, const std::string& target) {
    // Every folder an archive unpacks into lies inside the job's unpack root.
    if (!InsideUnpackRoot(target)) return -15;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(target, ec);
    if (fs::is_symlink(st)) return -15;  // never unpack through a link
    if (!fs::exists(st) && !fs::create_directory(target, ec)) return -15;
    // Looks at the disk again after the creation step, so a plain file already standing at the
    // target also ends with -15.
    if (!fs::is_directory(fs::symlink_status(target, ec))) return -15;
    return platform::Extract(archive, target, platform::kExtractDeadline, nullptr, platform::kFormatBundles,
                             archiveLimits);
}

// Plain folders use up depth as well as archives: "a/b/x.zip" in the input is unpacked at depth 4,
// after the root at 1, "a" at 2 and "b" at 3. Depth 8 is still unpacked, 9 is not.
int DecompressRecognition::TreatCompressFile(const std::string& archive, const std::string& target, int depth) {
    if (CheckFileType(archive) != kDecArchive) return -1;
    // An archive holding itself, or a deep chain of them, stops here.
    if (depth > kMaxArchiveDepth) return -1;
    if (const int code = Unpack(archive, target)) return code;
    // An archive made of a job's own folders ("steps", "matrix") holds that
    // one job.
    if (CheckOdbFolder(target)) {
        // The job is recorded as a whole and not walked, so its inner files get no records of
        // their own.
        TreatODBFile(depth, target);
        return 0;
    }
    return TreatFolder(target, depth);
}

int DecompressRecognition::TreatFolder(const std::string& folder, int depth) {
    // The walk never leaves the unpack root.
    if (!InsideUnpackRoot(folder)) return -1;
    std::vector<platform::DirEntry> entries;
    // The listing is taken once, before any nested archive is unpacked. Folders created beside
    // archives during the loop are therefore not in it and are not walked a second time.
    if (!platform::ListDir(folder, entries)) return -1;
    for (const platform::DirEntry& e : entries) {
        const std::string path = folder + "/" + e.name;
        int code = 0;
        if (e.isDir) {
            // The job test comes before the junk test, so an ODB++ job is kept even when its
            // folder bears a junk name.
            if (CheckOdbFolder(path))
                TreatODBFile(depth + 1, path);
            else if (!CheckJunkFolder(e.name))
                code = TreatFolder(path, depth + 1);
        } else if (e.isFile) {
            switch (CheckFileType(path)) {
                case kDecArchive: {
                    // A new folder beside the archive, inside the folder walked.
                    const std::string target = FreshPath(folder, NestedFolderName(e.name));
                    // Noted before unpacking, so that ClearAllCompressDir also finds a folder
                    // whose archive failed halfway.
                    vecCompressDirs.push_back(target);
                    // A nested archive that fails is not skipped; its code ends the whole walk.
                    code = TreatCompressFile(path, target, depth + 1);
                    break;
                }
                // A .tgz is taken for an ODB++ job by its suffix and is not opened.
                case kDecOdbArchive: TreatODBFile(depth + 1, path); break;
                default: code = TreatGeneralFile(path, depth + 1); break;
            }
        }
        // Links (and anything else) are never followed.
        if (code != 0) return code;
    }
    return 0;
}

// Both subfolders must be present, in upper or lower case; files with these names do not count,
// and a folder that cannot be listed is no job.
bool DecompressRecognition::CheckOdbFolder(const std::string& path) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDir(path, entries)) return false;
    bool steps = false, matrix = false;
    for (const platform::DirEntry& e : entries) {
        if (!e.isDir) continue;
        const std::string lower = intake::LowerAscii(e.name);
        steps = steps || lower == "steps";
        matrix = matrix || lower == "matrix";
    }
    return steps && matrix;
}

void DecompressRecognition::TreatODBFile(int depth, const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (!fs::exists(st)) return;
    CamFileAttribute rec;
    rec.depth = depth;
    rec.kind = kCamOdb;
    rec.tool = "ODB";
    rec.version = "ODB";
    if (fs::is_directory(st)) {
        // The name stays empty for a folder, which is how AnalyzeResult tells it from a .tgz.
        rec.folder = path;
    } else {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            rec.folder = path;
        } else {
            rec.folder = path.substr(0, slash);
            rec.name = path.substr(slash + 1);
        }
    }
    vecCamFiles.push_back(rec);
}

// Compares the whole name in lower case, so the list entries must be lower case to match.
bool DecompressRecognition::CheckJunkFolder(const std::string& name) const {
    const std::string lower = intake::LowerAscii(name);
    return std::find(vecJunkFolders.begin(), vecJunkFolders.end(), lower) != vecJunkFolders.end();
}

// The first test that succeeds decides the kind, so their order matters. Name tests come first,
// then the Gerber and drill tests, then the design formats.
int DecompressRecognition::TreatGeneralFile(const std::string& path, int depth) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return -19;
    CamFileAttribute rec;
    rec.depth = depth;
    rec.folder = path.substr(0, slash);
    rec.name = path.substr(slash + 1);
    const intake::RecognitionLists lists = Lists();
    int headerMode = 0;
    if (intake::JunkFileCheck(lists, rec.name)) {
        rec.kind = kCamJunk;
    } else if (intake::DescriptionFileCheck(lists, rec.name)) {
        rec.kind = kCamDescription;
    } else if (intake::Rs274dFileCheck(path)) {
        // Given the same kind as an Rs274x file, so AnalyzeResult groups both alike.
        rec.kind = kCamGerber;
        rec.tool = "gbr";
        rec.version = "Rs274x";
    } else if (intake::ExcellonFileCheck(path)) {
        rec.kind = kCamExcellon;
        rec.tool = "gbr";
        rec.version = "Excellon";
    } else if (intake::Rs274xFileCheck(path, headerMode)) {
        if (headerMode == 1) {
            // Such a file goes to the appendix and does not make its folder a Gerber folder.
            rec.kind = kCamGerberHeader;
        } else {
            rec.kind = kCamGerber;
            rec.tool = "gbr";
            rec.version = "Rs274x";
        }
    } else if (DesignFileCheck design(path); design.Recognize()) {
        rec.kind = kCamDesign;
        rec.beGerber = design.bBeGerber;
        rec.tool = design.strConvertTool;
        rec.version = design.strConvertToolVer;
    } else if (intake::JunkFileCheck2(lists, rec.name)) {
        // This second list is consulted only after the format tests have failed, so a file with
        // one of its suffixes is kept if it proves to be a Gerber, drill or design file.
        rec.kind = kCamJunk;
    } else {
        rec.kind = kCamUnknown;
    }
    // Junk is recorded too; AnalyzeResult passes over it in its default case.
    vecCamFiles.push_back(rec);
    return 0;
}

int DecompressRecognition::CompressAndFindOK(const std::string& archive, const std::string& target,
                                             std::string& okDir) {
    ClearIfFolder(strDecompressDir);
    ClearIfFolder(strDescriptionDir);
    if (CheckFileType(archive) != kDecArchive) return -1;
    if (const int code = Unpack(archive, target)) return code;
    // The search sees only what the input archive itself unpacked, as nested archives are not
    // opened at this point.
    return FindOkDir(target, okDir) ? 0 : -14;
}

bool DecompressRecognition::FindOkDir(const std::string& folder, std::string& dir) {
    return FindAppointDir(folder, dir, "ok");
}

// Letter case is ignored, and dir keeps its old value when nothing is found.
bool DecompressRecognition::FindAppointDir(const std::string& folder, std::string& dir, const std::string& name) {
    if (folder.empty() || name.empty()) return false;
    return FindNamedDir(folder, intake::LowerAscii(name), dir);
}

void DecompressRecognition::ClearAllCompressDir() {
    for (const std::string& folder : vecCompressDirs) {
        std::error_code ec;
        // Folders are listed in unpacking order, outer before inner, so an inner one may already
        // be gone with its parent.
        if (!fs::is_directory(fs::symlink_status(folder, ec))) continue;
        if (platform::ClearDir(folder)) fs::remove(folder, ec);
    }
}

int DecompressRecognition::DoGcDecompressOperation() {
    std::string okDir;
    int code = CompressAndFindOK(strInputPath, strDecompressDir, okDir);
    if (code == 0) decResult.GcFilePath = okDir;
    ParseRecognConfig();
    std::string yg;
    // The "yg" folder is looked for whatever the "ok" search returned. If it is found and its walk
    // gives 0, AnalyzeResult supplies the final code; otherwise the earlier code stands.
    if (FindAppointDir(strDecompressDir, yg, "yg")) {
        if (TreatFolder(yg, 1) == 0) code = AnalyzeResult();
        // Has to follow AnalyzeResult, which still copies files out of these folders.
        ClearAllCompressDir();
    }
    decResult.nDecResult = code;
    return code;
}

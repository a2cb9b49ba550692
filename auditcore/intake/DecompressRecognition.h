#pragma once

#include <string>
#include <vector>

#include "platform/Archive.h"

#include "auditcore/intake/DecResult.h"
#include "auditcore/intake/FileKindTests.h"

// One recognised item of an unpacked archive.
struct CamFileAttribute {
    int depth = 0;
    int kind = 8;  // CamFileKind
    bool beGerber = false;
    std::string tool;
    std::string version;
    std::string folder;
    std::string name;
};

enum CamFileKind {
    kCamDesign = 0,
    kCamGerber = 1,
    kCamExcellon = 3,
    kCamJunk = 4,
    kCamDescription = 5,
    kCamOdb = 6,
    kCamGerberHeader = 7,
    kCamUnknown = 8,
};

// What CheckFileType says about a path.
enum DecFileType {
    kDecFolder = 0,
    kDecArchive = 1,   // suffix rar, zip, 7z or iso
    kDecOdbArchive = 2,  // suffix tgz
    kDecOtherFile = 3,
    kDecMissing = 4,   // empty path or nothing there
};

// Recognises what an archive holds and assembles the file sets the importer
// opens. Callers fill the public members, run one operation and read the
// result.
//
// The archive is unpacked in process (platform::Extract): no entry is ever
// written outside its target folder, links are never followed by the walk or
// the copies, and nested archives are unpacked at most kMaxArchiveDepth
// levels deep, each into a new folder beside it named from its file name
// made safe. Every folder unpacked into or walked resolves inside
// strDecompressDir (the unpack root); one that does not gives -15 (unpack)
// or -1 (walk). Besides the codes listed with the operations, an extraction
// failure returns the archive layer's own positive code (platform::
// ArchiveResult: cannot read, encrypted, unsafe entry, cannot write, too
// large) or -6 when an archive took longer than the deadline.
class DecompressRecognition {
public:
    DecompressRecognition();

    // Deepest walk depth at which an archive is still unpacked: the input is
    // unpacked at depth 1, an archive inside it at 2 or more. A deeper one
    // ends the walk with -1.
    static constexpr int kMaxArchiveDepth = 8;

    // Unpacks strInputPath (a .rar, .zip, .7z or .iso) into strDecompressDir,
    // walks it and builds decResult. Returns 0 or a code: -1 not an archive
    // (also a nested one) or a folder of the walk cannot be listed, or an
    // archive nested too deep; -5, -9, -17, -20, -21 from the result assembly;
    // -15 a target folder cannot be made; -18 the input stays unreadable
    // (tested 12 times 100 ms apart); -19 a file path without "/". With code
    // 0 and no file set decResult's code is -10.
    int DoDecompressOperation();

    // The order flow: unpacks the input, finds the "ok" folder (-14 without
    // one; its path becomes decResult.GcFilePath) and recognises the files of
    // the "yg" folder when there is one.
    int DoGcDecompressOperation();

    // The archive layer's limits for every archive unpacked.
    platform::ArchiveLimits archiveLimits;

    std::string strInputPath;
    std::string strDecompressDir;
    std::string strDescriptionDir;
    std::string strGerberDir;
    std::string strGerberName;
    DecResult decResult;
    int nResultMode = 0;
    int bSkipAppendix = 0;
    std::string strExeDir;
    int nResultCode = 0;
    long long nFileSize = 0;
    std::vector<CamFileAttribute> vecCamFiles;
    int nGerberDirIndex = 1;
    std::vector<std::string> vecJunkFolders, vecJunkFiles, vecJunkSuffixes, vecJunkSuffixes2,
        vecDescriptionSuffixes;
    std::vector<std::string> vecCompressDirs;

    void initConfig(const std::string& workDir) { strDecompressDir = workDir; }

    // Builds decResult from vecCamFiles: file sets, appendix copies and
    // assembled Gerber folders. Returns 0 or a recognition code.
    int AnalyzeResult();

private:
    friend struct DecompressRecognitionTestAccess;
    static int CheckFileType(const std::string& path);
    int TreatFolder(const std::string& folder, int depth);
    int TreatCompressFile(const std::string& archive, const std::string& target, int depth);
    int Unpack(const std::string& archive, const std::string& target);
    // Whether the path, resolved on disk, lies inside strDecompressDir (the
    // unpack root).
    bool InsideUnpackRoot(const std::string& path) const;
    static bool CheckOdbFolder(const std::string& path);
    void TreatODBFile(int depth, const std::string& path);
    bool CheckJunkFolder(const std::string& name) const;
    int TreatGeneralFile(const std::string& path, int depth);
    int CompressAndFindOK(const std::string& archive, const std::string& target, std::string& okDir);
    static bool FindOkDir(const std::string& folder, std::string& dir);
    static bool FindAppointDir(const std::string& folder, std::string& dir, const std::string& name);
    void ClearAllCompressDir();
    int TreatGerberDir(const std::vector<std::pair<std::string, std::vector<std::string>>>& folders);
    int SaveGerberToResult(const std::string& gerberDir, const std::string& drillDir);
    int CreateNewGerberDir(std::string& path);
    int CopyGerberToNewDir(const std::string& source, const std::string& target);
    int ParseRecognConfig();
    intake::RecognitionLists Lists() const;
};

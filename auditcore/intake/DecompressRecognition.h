#pragma once

#include <string>
#include <vector>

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

// Recognises what an archive holds and assembles the file sets the importer
// opens. Callers fill the public members, run one operation and read the
// result.
class DecompressRecognition {
public:
    DecompressRecognition();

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
    int TreatGerberDir(const std::vector<std::pair<std::string, std::vector<std::string>>>& folders);
    int SaveGerberToResult(const std::string& gerberDir, const std::string& drillDir);
    int CreateNewGerberDir(std::string& path);
    int CopyGerberToNewDir(const std::string& source, const std::string& target);
    int ParseRecognConfig();
    intake::RecognitionLists Lists() const;
};

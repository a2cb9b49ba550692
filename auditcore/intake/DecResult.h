#pragma once

#include <json/json.h>

#include <string>
#include <vector>

// One file set of the recognition result: a native design file, an
// assembled Gerber folder or an ODB++ job.
struct FileAttri {
    int nFileFormat = 0;  // 0 native design file, 1 Gerber folder, 2 ODB++ job
    bool nBeGerber = false;
    std::string convertTool;
    std::string convertToolVer;
    std::string filePath;
    std::string fileName;

    Json::Value TransToJsonData() const;
};

// The recognition result of an archive.
struct DecResult {
    unsigned iFileSize = 0;  // KiB
    int nDecResult = -1;
    std::string oriAppendixPath;
    std::vector<std::string> oriAppendixNames;
    std::vector<FileAttri> fileSets;
    std::string GcFilePath;
    int autoAuditResult = 0;

    // Every key is present; an empty list is written as "".
    Json::Value TransToJsonData() const;
    // The styled, indented text of TransToJsonData.
    std::string TransToJsonString() const;
    static void Release(DecResult* result) { delete result; }
};

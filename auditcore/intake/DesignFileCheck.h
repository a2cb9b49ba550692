#pragma once

#include <cstdio>
#include <string>

// Decides whether a file is a native PCB design file of a known design tool,
// which tool and version, and whether the conversion service can turn it into
// Gerber data. Decides by the suffix first, else by signature texts in the
// file's head or tail. Only reads the file.
class DesignFileCheck {
public:
    explicit DesignFileCheck(const std::string& path) : strFilePath(path) {}

    // True when the file is a recognised design file; fills the results.
    bool Recognize();

    std::string strFilePath;
    bool bBeGerber = false;
    std::string strConvertTool;
    std::string strConvertToolVer;

private:
    bool CheckByHeader();
    bool CheckProtel(std::FILE* file, long length);
    bool CheckAd(std::FILE* file, long length);
    bool CheckPads(std::FILE* file, long length);
    bool CheckPcad(std::FILE* file, long length);
    bool CheckPcbDoc();
    // Whether the text occurs anywhere in `length` bytes from `offset`.
    static bool FindSignature(std::FILE* file, long offset, long length, const std::string& text);
};

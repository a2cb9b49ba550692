#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The tests with which input recognition decides what a single file is:
// Gerber (RS-274D or RS-274X), Excellon, description document or junk. The
// content tests stream the file line by line (lines of at most 1023 bytes that
// keep their line end); the name tests look only at the name and the
// recognition lists. None of them changes anything.
namespace intake {

// The built-in recognition lists, every entry lower-case.
struct RecognitionLists {
    std::vector<std::string> vecJunkFolders;
    std::vector<std::string> vecJunkFiles;
    std::vector<std::string> vecJunkSuffixes;
    std::vector<std::string> vecJunkSuffixes2;
    std::vector<std::string> vecDescriptionSuffixes;

    // Fills every list from the built-in texts (replacing what was there).
    void Fill();
    // Splits one ";"-separated text into lower-case entries, empty ones dropped.
    static void FillConfig(const std::string& text, std::vector<std::string>& out);
};

// ASCII lower case, independent of the locale.
std::string LowerAscii(std::string text);
// The text after the last "." of a name, lower-cased; empty without ".".
std::string NameSuffix(const std::string& name);

// Number of trailing tab, line feed, carriage return, Ctrl-Z and blank bytes,
// never counting the first byte of the file.
long FindValidCharacterPos(std::FILE* file);
// True when the file ends like a Gerber or drill file (M02 / M00..M02 / M30).
bool MatchGerberEnd(std::FILE* file);

bool Rs274dFileCheck(const std::string& path);
// `headerMode` becomes 0 (complete file) or 1 (header without coordinates)
// when a decision is taken, and keeps its value otherwise.
bool Rs274xFileCheck(const std::string& path, int& headerMode);
bool ExcellonFileCheck(const std::string& path);

bool JunkFileCheck(const RecognitionLists& lists, const std::string& name);
bool JunkFileCheck2(const RecognitionLists& lists, const std::string& name);
bool DescriptionFileCheck(const RecognitionLists& lists, const std::string& name);
bool CheckFileBySuffix(const std::string& name, const std::string& suffix);

}  // namespace intake

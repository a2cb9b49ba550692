#pragma once

#include <string>
#include <vector>

class FileFormat;
class ZrJob;
class ZrLayer;

// What drill layer naming found for one drill or routing layer.
struct DrillLogRecord {
    std::wstring oldName;
    // The file extension when it is no drill extension, else empty.
    std::wstring otherSuffix;
    std::wstring category;
    std::wstring plating;
};

// Gives the layers of a freshly imported Gerber/Excellon set their kind,
// side and standard name. The caller fills the two format lists from the
// importer and sets the job, calls StartRename and reads the message: empty
// means every layer was recognised, else one line per problem. Where a file
// declares its function in the standard file attributes, the kind, side and
// name follow the declaration; the name rules decide the other files.
class LayerAutoRename {
public:
    void StartRename();

    // One entry per imported Gerber file, in import order; not owned.
    std::vector<FileFormat*> vecGerber;
    // The importer's Excellon list; not owned, not read by the renaming.
    std::vector<FileFormat*> vecDrill;
    ZrJob* pJob = nullptr;
    std::wstring message;
    // Distinct lower-case extensions and base names of the Gerber files.
    std::vector<std::wstring> suffixSet;
    std::vector<std::wstring> baseNameSet;
    std::vector<DrillLogRecord> drillLog;

private:
    friend struct LayerAutoRenameTestAccess;

    void Init();
    void AnalyzeSuffix();
    // Runs the name or extension rules that fit the set; false when the set
    // is too small for them.
    bool RecognizeByNames();
    bool DoPrefixRename();
    bool DoSuffixRename();
    void DrillLayerRename();
    void TreatRepeatName();
    void writeTestLog();
    void writeTestLogDrl();
    int GetSignalLayerCount() const;
    bool IsBlindDrill(ZrLayer* layer);
    bool ADBlindDrillCheck(ZrLayer* layer);
    // The folder of the first Gerber file: its path up to the last "\" or "/".
    std::wstring FirstGerberFolder() const;

    // Off unless a test turns it on: writes the CSV test logs.
    bool m_testLog = false;
};

// Every layer becomes raw and misc and takes back its old name.
void ResetLayerNames(ZrJob* job);

// Replaces every occurrence of oldText, left to right without overlap; an
// empty oldText does nothing. Returns the number of replacements.
int ReplaceText(std::wstring& text, const std::wstring& oldText, const std::wstring& newText);

// The longest text that every name begins with (leading) or ends with;
// empty with fewer than two names. Compared case-sensitively, over at most
// 1000 characters.
std::wstring FindCommonString(const std::vector<std::wstring>& names, bool leading);

// Removes the common beginning and then the common end of the names in
// place; returns what was removed: the beginning, then "_" and the end.
std::wstring TrimCommonString(std::vector<std::wstring>& names);

// The folder of a path: the text up to its last "\" or "/".
std::wstring PathFolder(const std::wstring& path);

// Appends text to the file in the dated test-log folder beside the program
// ("TestLog/yyyy-mm-dd/<file>"), converted to code page 936; silently skipped
// when a folder or the file cannot be made.
void AppendRenameTestLog(const char* fileName, const std::wstring& text, bool binary);

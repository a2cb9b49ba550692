#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "boardkit/camio/FileFormat.h"

class ZrJob;
class ZrLayerref;
class ZrStep;

// Turns a set of fabrication files (files, folders or both) into layers of
// one step: every file is sniffed for its kind, RS-274X files and then
// Excellon files become one layer and one layer ref each, drill reports and
// layer-extension reports are read into the step, and everything else is
// listed as skipped.
//
// Folders are read one level deep: regular files only (symbolic links are
// not followed), names starting with "." are left out as hidden, entries in
// sorted order (case-insensitive, then byte order).
class GerberImport {
public:
    static GerberImport* Create();
    virtual ~GerberImport();
    // Deletes the driver.
    virtual void Release();

    GerberImport(const GerberImport&) = delete;
    GerberImport& operator=(const GerberImport&) = delete;

    void SetStep(ZrStep* step) { this->step = step; }
    void SetJobW(ZrJob* job) { this->job = job; }

    // True as soon as one path is an RS-274X file or a folder holding one.
    bool GerberFileCheck();
    // True when a file directly in the folder is RS-274X.
    bool GetFileTypeDir(const std::wstring& folder);
    FileType GetFileType(const std::wstring& path);
    // Collects every path, sorts the skipped files by extension and reads
    // the recognised files into layers. False for an empty path list or
    // when nothing was recognised (the counters are then left alone).
    // The lists are emptied at the start, so a second run imports only what
    // it collects itself. A path that cannot be read is skipped.
    bool StartImport(std::atomic<int>& done, std::atomic<int>& total);
    void PraseDirectory(const std::wstring& folder);
    FileFormat* CollectFileFormat(const std::wstring& path);
    // Makes one layer and layer ref per collected record, in collection
    // order (RS-274X, then Excellon), then reads every file into its layer
    // ref on up to SetReadThreads threads. The model is the same for any
    // thread count: each reader touches only its own record and layer ref.
    // `done` counts files read (from any thread).
    bool PraseFiles(std::atomic<int>& done, std::atomic<int>& total);
    // Threads that sniff and read files: 0 (the default) uses every core
    // the process may run on, 1 reads in the calling thread.
    void SetReadThreads(int threads) { m_readThreads = threads; }

    // Content tests; each starts at the beginning of the file.
    static bool IsRs274X(std::FILE* file);
    static bool IsRs274D(std::FILE* file);
    static bool IsExcellon(std::FILE* file);
    bool IsEXTREPFile(const std::wstring& path, std::FILE* file);
    bool IsDrillToolFile(const std::wstring& path, std::FILE* file);
    // Whether the last command of the text (blanks, line ends and Ctrl-Z at
    // its end aside) ends the file: M02 (also M00, M01) for RS-274X, M30
    // (also M00) for Excellon.
    static bool EndsWithEndCommand(const char* text, std::size_t size, bool drill);
    // Whether the text equals one of the paths, letter case aside; neither
    // the argument nor the path list is changed.
    bool IsInFileList(const std::wstring& text) const;

    // Files larger than this are skipped.
    static constexpr long long kMaxFileSize = 104857600;

    std::vector<std::wstring> paths;
    std::vector<FileFormat*> gerberFormats;
    std::vector<FileFormat*> drillFormats;
    std::vector<std::wstring> skippedFiles;
    // Layer files that stop before their end-of-file command (M02 for
    // RS-274X, M30 for Excellon), in collection order: they are read as far
    // as they go, and the caller tells the user.
    std::vector<std::wstring> truncatedFiles;
    ZrJob* job = nullptr;
    ZrStep* step = nullptr;
    // Handed to the report readers: non-zero makes them write their logs.
    std::int32_t reportResultFlag = 0;

protected:
    GerberImport() = default;

private:
    // The folder's regular, not hidden files in sorted order.
    static std::vector<std::wstring> ListFolder(const std::wstring& folder);
    void ReleaseUntaken();

    // What one file turned out to be: found without touching the driver's
    // lists, so files are probed side by side. A layer file comes with its
    // record, read whole.
    struct Probe {
        enum Kind { Unreadable, Rs274d, Other, TooLarge, Layer } kind = Unreadable;
        FileFormat* format = nullptr;
    };
    static Probe ProbeFile(const std::wstring& path);
    // Files the content tests do not take: reports are read into the step,
    // the rest is listed as skipped.
    void TakeOtherFile(const std::wstring& path);
    // Puts what the probe found into the lists (in the order of the calls).
    FileFormat* TakeProbe(const std::wstring& path, const Probe& probe);
    void CollectFiles(const std::vector<std::wstring>& files);
    ZrLayerref* MakeLayer(FileFormat* format);
    // Reads the record of the layer ref into it and builds its index; a
    // record of the drill list is read as Excellon.
    static void ReadLayer(ZrLayerref* ref, bool drill);

    // Records collected and not yet handed to a layer ref.
    std::vector<FileFormat*> m_untaken;
    int m_readThreads = 0;
};

// The line tests behind the content sniffing, on one line as read (line end
// included). They give the answers of the regular expressions named in their
// comments, searched anywhere in the line unless anchored.
namespace CamSniff {
// "^[\*%]?%?MO(IN|MM)|G70|G71"
bool IsUnitLine(const char* s, std::size_t n);
// "^[\*%]ADD\d+.*\*|G36"
bool IsApertureLine(const char* s, std::size_t n);
// "X[+-]?\d+(Y[+-]?\d+)?(D\d+)?\*"
bool IsGerberXLine(const char* s, std::size_t n);
// "Y[+-]?\d+(D\d+)?\*"
bool IsGerberYLine(const char* s, std::size_t n);
// "D[0-9]{2,5}\*|G36"
bool IsDCodeLine(const char* s, std::size_t n);
// "^T\d+.*C(\d+|(\.\d+))"
bool IsToolDefinition(const char* s, std::size_t n);
// "^;.+Holesize.+\d+.+=.+Tolerance"
bool IsAllegroTool(const char* s, std::size_t n);
// "^T\d+(\n|\r)$"
bool IsBareTool(const char* s, std::size_t n);
// "X[+-]?\d+(\.)?\d*(Y[+-]?\d+(\.)?\d*)?(\*)?"
bool IsDrillXLine(const char* s, std::size_t n);
// "Y[+-]?\d+(\.)?\d*(\*)?"
bool IsDrillYLine(const char* s, std::size_t n);
}  // namespace CamSniff

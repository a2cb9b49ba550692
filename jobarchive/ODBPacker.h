#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

class ZrEntity;
class ZrGeoLoop;
class ZrGeoSurface;
class ZrJob;
class ZrLayer;
class ZrLayerref;
class ZrStep;
class ZrSymbol;

// Result of ODBPacker::PackageAllInfo.
enum PackStatus : int {
    PACK_OK = 0,
    PACK_NO_JOB = 1,
    PACK_NO_TEMP_FOLDER = 2,
    PACK_WRITE_FAILED = 3,
    PACK_ARCHIVE_FAILED = 4,
    PACK_CHECK_FAILED = 5,
};

// Writes a job of the model as an ODB++ job tree in "<work>/tmpN/<job>/"
// (misc, matrix, steps with profile, stephdr and per-layer features in
// inches, symbols, the fixed empty folders and a copy of the fonts folder
// when there is one), packs it into the gzip-compressed tar
// "<work>/<job>.tgz", checks the archive and removes tmpN.
//
// Job, step, layer and symbol names are made safe for folder names and
// unique: steps and layers lower-cased with blanks removed and every other
// character outside a-z, 0-9, "_", ".", "+" and "-" replaced by "_"; a
// clash gets "_" and a number. The matrix NAME always equals the folder
// name. Runs on any thread; it starts no program.
class ODBPacker {
public:
    // The hole kinds of the model that ".drill" options stand for, and the
    // number the attribute name gets in a features file.
    static constexpr int kDrillPlated = 0;
    static constexpr int kDrillNonPlated = 1;
    static constexpr int kDrillVia = 2;
    static constexpr int kDrillAttributeNumber = 0;

    explicit ODBPacker(std::wstring workFolder);

    PackStatus PackageAllInfo(ZrJob* job);

    // The folder whose "fonts" folder is copied into the job; the running
    // program's folder by default.
    void SetProgramFolder(std::string folder) { m_programFolder = std::move(folder); }
    const std::wstring& GetArchivePath() const { return m_archivePath; }
    const std::wstring& GetTmpDir() const { return m_tmpDir; }
    const std::string& GetReason() const { return m_reason; }

    // The layer name of the matrix and of the layer folders, before clashes
    // are resolved: lower case, blanks removed, other odd characters "_".
    static std::string ChangeToODBLayerName(const std::wstring& name);
    // The number that makes a custom symbol's name unique among the
    // collected names: the smallest positive k not used as "<name>.k".
    int GetRetitionSymbolIndex(const std::string& name) const;

    // The record texts, without their final line end.
    std::string ChangeODBLineFor(ZrEntity* entity);
    // A contour's lines, each ended by a line end.
    std::string ChangeODBLineFor(ZrGeoLoop* loop, bool first);
    // A custom symbol's surface: "S P 0", its contours and "SE".
    std::string ChangeODBLineFor(ZrGeoSurface* surface);

    // Writes one layer in step's features file (symbol table and records).
    bool AddFileInLayerFeature(ZrLayerref* layerref, const std::string& path);

private:
    int CreateTmpDir();
    bool PackageMscInfo(ZrJob* job);
    bool PackageMatrix(ZrJob* job);
    // START_NAME and END_NAME of a layer: for a drill or rout layer of the
    // board the copper layers (their matrix names, in order) it joins, else
    // both empty.
    static void DrillSpanNames(const ZrLayer* layer, const std::vector<std::string>& copper, std::string& start,
                               std::string& end);
    bool PackageSteps(ZrJob* job);
    bool PackageSymbols();
    bool CreateGenesisDirStructure();
    bool PackageTgz();
    bool AddFileInStepProfile(ZrStep* step, const std::string& path);
    bool AddFileInStepStephdr(ZrStep* step, const std::string& path);
    bool AddDirInStepLayers(ZrStep* step, const std::string& layersFolder);
    // Writes a features file: the symbol table, the attribute name table
    // when a hole of `holeLayer` (the layer the features belong to; null for
    // a symbol's features) carries its kind, and the records.
    void WriteFeatures(std::ostream& out, const std::vector<ZrSymbol*>& symbols,
                       const std::vector<ZrEntity*>& entities, const ZrLayer* holeLayer);
    // The option of ".drill" a feature of the layer is written with: 1
    // (non_plated) for every feature of a layer marked non-plated, else the
    // hole's own kind when it is 0 (plated), 1 or 2 (via); -1 (no
    // attribute) for a hole of no known kind and for a feature of a layer
    // that is no drill or rout layer.
    static int HoleKindCode(const ZrLayer* layer, const ZrEntity* entity);
    // The record with ";<n>=<code>" at the end of its first line; the record
    // as it is for a negative code.
    static std::string WithHoleKind(std::string record, int code);
    // The name written for a symbol in a features file.
    std::string SymbolRecordName(ZrSymbol* symbol);
    std::string CollectUserSymbol(ZrSymbol* symbol, const std::string& wanted);
    std::string StepFolderName(const std::wstring& stepName) const;
    bool Fail(std::string reason);

    std::wstring m_workFolder;
    std::wstring m_tmpDir;
    std::wstring m_archivePath;
    std::string m_jobName;
    std::string m_jobDir;
    std::string m_programFolder;
    std::string m_reason;
    bool m_bWriteFailed = false;
    std::map<ZrSymbol*, int> m_symbolNumbers;
    // Custom and user symbols collected from all features files under their
    // written, unique names.
    std::map<std::string, ZrSymbol*> m_userSymbols;
    std::map<ZrSymbol*, std::string> m_userSymbolNames;
    std::map<const ZrLayer*, std::string> m_layerNames;
    std::map<std::wstring, std::string> m_stepNames;
};

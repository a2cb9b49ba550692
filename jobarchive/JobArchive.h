#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "jobarchive/MatrixParser.h"
#include "jobarchive/OdbTar.h"
#include "jobarchive/Parser.h"

class ZrJob;
class ZrLayer;
class ZrLayerref;

// Reads one ODB++ job, a ".tgz" archive (gzip-compressed or plain tar), a
// ".zip" archive or an unpacked job folder, into a ZrJob: name and units from misc/info, the
// matrix layers and steps in matrix order, each step's profile and step
// header, and one layer in step per step and layer with its features.
//
// An archive is unpacked in-process into "<work>/<archive base name>"; the
// job folder is the first folder below it, depth first in sorted order,
// that directly holds "steps". The reader never changes the input: a
// compressed features file is expanded in memory, and the delete flag
// removes only a folder the reader unpacked.
//
// A damaged or cut archive (one libarchive cannot read to its end) is read
// as far as it is sound when what came out of it holds a job: the file it
// was cut in is left out, GetDamage says why and GetMissing what the job
// lacks.
//
// Names from the matrix become folder names; a step or layer name with a
// separator, "." or "..", or a control character fails the read. Folders are
// found by their exact name or, failing that, case-insensitively.
class JobArchive : public Parser {
public:
    JobArchive(std::wstring input, std::wstring workFolder, ExtractLimits limits = ExtractLimits());
    JobArchive(const JobArchive&) = default;
    JobArchive& operator=(const JobArchive&) = default;
    ~JobArchive() override = default;

    // Opens another input; an archive is unpacked here.
    void SetFile(std::wstring input);
    void SetThisJob(ZrJob* job) { m_pJob = job; }
    void SetDeleteFile(bool on) { m_bDeleteFile = on; }
    // Steps whose lower-cased name equals an entry (compared exactly) are
    // not read.
    void SetUnParseStep(std::vector<std::wstring> steps) { m_skipSteps = std::move(steps); }
    // When not empty, only steps whose lower-cased name equals an entry are
    // read.
    void SetOnlyParseStep(std::vector<std::wstring> steps) { m_onlySteps = std::move(steps); }
    // Only layers whose lower-cased name matches as a whole are read.
    void SetLayerNameRegex(const std::regex& filter) { m_pLayerFilter = std::make_shared<std::regex>(filter); }

    // The number of STEP blocks of the matrix; 0 when the input is unusable.
    // Sets the job's stroke font folder when a job is set.
    int ParseStepSize();
    // Reads the job into the set job, appending layers and steps. `total`
    // is set once to layers + steps; `done` grows by one per matrix block,
    // read or skipped. False, with GetReason, when the input is unusable,
    // the matrix has no step, a name is unsafe, a profile, step header or
    // features file cannot be read.
    bool Parse(std::atomic<int>& done, std::atomic<int>& total);
    // Draws the outline box of every PKG record of an EDA data file into the
    // layer in step, in the file's units (UNITS=MM, else inches).
    bool ParseEdaData(const std::wstring& path, ZrLayerref* layerref);

    bool IsUsable() const { return m_bUsable; }
    // Why the input is unusable or the last Parse failed.
    const std::string& GetReason() const { return m_reason; }
    // The folder this reader unpacked the archive into; empty for a folder
    // input.
    const std::wstring& GetExtractFolder() const { return m_extracted; }
    // The records the features reader left out in the last Parse, by
    // "<step>/<layer>" (names as the model keeps them) and record letter.
    const std::map<std::string, std::map<char, std::size_t>>& GetDropCounts() const { return m_drops; }
    // The layers the last Parse made, each with its matrix LAYER block, in
    // matrix order; the layers belong to the job.
    const std::vector<MatrixLayer>& GetMatrixLayers() const { return m_matrixLayers; }
    // Why the archive could not be unpacked whole (a damaged or cut
    // archive, read as far as it is sound); empty when it was whole.
    const std::string& GetDamage() const { return m_damage; }
    // What the last Parse of a damaged archive found missing, in matrix
    // order: "misc/info" (the units then taken as inches), "<step>/profile"
    // and "<step>/<layer>" for a layer without its features file (names as
    // the model keeps them).
    const std::vector<std::string>& GetMissing() const { return m_missing; }

    // The first folder below `folder`, depth first in sorted order (the
    // folder itself first), that directly holds a folder "steps"; symbolic
    // links are not followed. Empty when there is none.
    static std::wstring GetStepDirPath(const std::wstring& folder);
    // Removes the folder with everything in it, links not followed.
    static bool DoRemoveDirectory(const std::wstring& folder);

private:
    bool Fail(std::string reason);
    bool ReadMatrix(MatrixLists& lists);
    // The drill spans of the layers (in matrix order, null for a layer
    // that was not read) from their START_NAME and END_NAME.
    static void SetDrillSpans(const MatrixLists& lists, const std::vector<ZrLayer*>& layers);
    void SetFontFolder();

    ZrJob* m_pJob = nullptr;
    std::wstring m_workFolder;
    bool m_bUsable = false;
    bool m_bDeleteFile = false;
    std::vector<std::wstring> m_skipSteps;
    std::vector<std::wstring> m_onlySteps;
    std::shared_ptr<std::regex> m_pLayerFilter;
    ExtractLimits m_limits;
    std::wstring m_extracted;
    std::string m_reason;
    std::map<std::string, std::map<char, std::size_t>> m_drops;
    std::vector<MatrixLayer> m_matrixLayers;
    std::string m_damage;
    std::vector<std::string> m_missing;
};

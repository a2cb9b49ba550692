#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ZrJob;

// Reader of a layer-extension report: the extension code and layer name of
// every listed layer, in report order. A step owns the reader it holds.
class ExtrepParse {
public:
    // Job attribute: the inner signal layer codes in stack order, each with
    // its leading character, concatenated (wide text).
    static constexpr const char* kInnerSignalSortKey = "ptr_job_innerSignalSort";

    // A new reader with both lists empty and no job.
    static ExtrepParse* Create();
    virtual ~ExtrepParse();
    // Destroys the reader.
    virtual void Release();

    ExtrepParse(const ExtrepParse&) = delete;
    ExtrepParse& operator=(const ExtrepParse&) = delete;

    // Rewinds the file, reads the entries after the "Layer Extension" header
    // into both lists and, when there are inner signal layers, stores their
    // codes on the job.
    void ParseEXTREP(std::FILE* file);
    // The names of the signal layer entries (outer and inner) in report
    // order; the output is left alone when the two lists differ in length.
    void GetSignLayer(std::vector<std::string>& out) const;
    // Appends this report to <log root>/YYYY-MM-DD/layerInfo.csv (see
    // CamReportLog).
    void WriteLog(const std::wstring& text);

    void SetJob(ZrJob* job) { m_pJob = job; }
    ZrJob* GetJob() const { return m_pJob; }
    // Non-zero: the import writes the report's log.
    std::int32_t GetResultFlag() const { return m_resultFlag; }
    void SetResultFlag(std::int32_t flag) { m_resultFlag = flag; }

    const std::vector<std::string>& GetExtensions() const { return m_extensions; }
    const std::vector<std::string>& GetLayerNames() const { return m_layerNames; }

protected:
    ExtrepParse() = default;

private:
    std::vector<std::string> m_extensions;
    std::vector<std::string> m_layerNames;
    std::int32_t m_resultFlag = 0;
    ZrJob* m_pJob = nullptr;
};

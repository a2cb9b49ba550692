#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One tool of a drilled layer pair.
struct HoleInfo {
    std::int32_t toolNumber = -1;
    double secondValue = 0.0;  // not filled by the reader
    std::int32_t thirdValue = 0;  // not filled by the reader
    // 1 when the report marks the tool "NPTH", 0 otherwise; -1 until read.
    std::int32_t nonPlated = -1;
};

// One drilled layer pair of a drill report.
struct HoleLayerInfo {
    std::string startLayer;
    std::string endLayer;
    std::vector<std::string> files;
    std::vector<HoleInfo> tools;
};

// Reader of a drill report: one record per drilled layer pair that names at
// least one tool. A step owns the reader it holds.
class DrrFileParse {
public:
    // A new reader with no hole-layer records.
    static DrrFileParse* Create();
    virtual ~DrrFileParse();
    // Destroys the records and the reader.
    virtual void Release();

    DrrFileParse(const DrrFileParse&) = delete;
    DrrFileParse& operator=(const DrrFileParse&) = delete;

    // Rewinds the file and reads it to the end, appending records. Each
    // "Layer Pair" line opens a fresh block; a block is stored at its
    // "Totals" line when it names a tool.
    void ParseDrr(std::FILE* file);
    // Appends this report's line to <log root>/YYYY-MM-DD/holeInfo.csv (see
    // CamReportLog): the text, then per record the start and end layer, the
    // first file and the tool count; "错误" when there are no records.
    void WriteLog(const std::wstring& text);

    // Non-zero: the import writes the report's log line.
    std::int32_t GetResultFlag() const { return m_resultFlag; }
    void SetResultFlag(std::int32_t flag) { m_resultFlag = flag; }

    const std::vector<HoleLayerInfo>& GetHoleLayers() const { return m_holeLayers; }

protected:
    DrrFileParse() = default;

private:
    std::int32_t m_resultFlag = 0;
    std::vector<HoleLayerInfo> m_holeLayers;
};

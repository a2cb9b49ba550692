/*
 * Scans a text report line by line with regular expressions and keeps each accepted line as a code
 * and a name at the same index of two parallel lists. ParseEXTREP fills the lists, so it has to
 * run before GetSignLayer or WriteLog have entries to give. The job is optional and, when set
 * beforehand, receives the joined inner codes.
 */
#include "boardkit/camio/ExtrepParse.h"

#include <regex>

#include "boardkit/camio/CamReportLog.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

const std::regex& EntryPattern() {
    // The trailing blank is part of the match, so a code such as .GTLX is refused and every
    // accepted line has a blank to cut at.
    static const std::regex re("^.G(TO|TP|TS|TL|P?\\d+|BL|BS|BP|BO|M\\d+?|KO) ");
    return re;
}

const std::regex& InnerPattern() {
    static const std::regex re("^.GP?\\d+");
    return re;
}

const std::regex& SignalPattern() {
    static const std::regex re("^.G(TL|P?\\d+|BL)");
    return re;
}

}  // namespace

ExtrepParse* ExtrepParse::Create() {
    return new ExtrepParse();
}

ExtrepParse::~ExtrepParse() = default;

void ExtrepParse::Release() {
    delete this;
}

void ExtrepParse::ParseEXTREP(std::FILE* file) {
    if (!file) return;
    std::rewind(file);
    bool listing = false;
    std::wstring inner;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line(buffer);
        if (line.size() < 2) continue;
        if (!listing) {
            // The header line itself is consumed here; entries count from the next line on.
            listing = line.compare(0, 15, "Layer Extension") == 0;
            continue;
        }
        if (!std::regex_search(line, EntryPattern(), std::regex_constants::match_continuous)) continue;
        const std::size_t blank = line.find(' ');
        std::string extension = line.substr(0, blank);
        std::string name = line.substr(blank);
        ZrTrimStr(name);
        m_extensions.push_back(extension);
        m_layerNames.push_back(name);
        // Codes with M fall outside this pattern: .GM1 is listed but not joined, while .G1 and
        // .GP2 become .G1.GP2.
        if (std::regex_search(line, InnerPattern(), std::regex_constants::match_continuous))
            inner += ZrStringToWString(extension);
    }
    // Without inner codes the job keeps whatever value it had.
    if (inner.empty() || !m_pJob) return;
    Attribute* attr = m_pJob->GetObjectAttribute();
    if (!attr) {
        attr = Attribute::Create();
        m_pJob->SetObjectAttribute(attr);
    }
    attr->SetValue(kInnerSignalSortKey, _variant_t::FromString(inner));
}

void ExtrepParse::GetSignLayer(std::vector<std::string>& out) const {
    if (m_extensions.size() != m_layerNames.size()) return;
    out.clear();
    for (std::size_t i = 0; i < m_extensions.size(); ++i)
        if (std::regex_search(m_extensions[i], SignalPattern(), std::regex_constants::match_continuous))
            out.push_back(m_layerNames[i]);
}

void ExtrepParse::WriteLog(const std::wstring& text) {
    std::FILE* log = CamReportLog::OpenToday("layerInfo.csv");
    if (!log) return;
    std::string out = ZrWStringToString(text) + "\n";
    if (m_extensions.size() == m_layerNames.size()) {
        for (std::size_t i = 0; i < m_extensions.size(); ++i) out += m_extensions[i] + "," + m_layerNames[i] + "\n";
        out += "\n";
    } else {
        out += "错误";
    }
    std::fwrite(out.data(), 1, out.size(), log);
    std::fclose(log);
}

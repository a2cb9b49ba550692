#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "auditcore/framework/ReportActions.h"

namespace report_bench {

// Writes into `folder` (made when missing) the report configuration
// "AuditListSimple.ini" with every report action enabled and returns the
// folder. The action keys are already code-page 936 bytes.
inline std::string WriteEveryActionConfig(const std::string& folder) {
    mkdir(folder.c_str(), 0755);
    std::string members;
    const ActionFactory* table = ReportActionTable();
    for (int i = 0; i < kReportActionCount; ++i) {
        ActionBase* a = table[i]();
        if (!members.empty()) members += ",";
        members += std::string("\"") + a->GetActionKey() + "\":{\"action\":true}";
        a->Release();
    }
    const std::string text = "{\"AutoAudit\":{\"1oz\":{" + members + "}}}";
    if (FILE* out = std::fopen((folder + "/AuditListSimple.ini").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    return folder;
}

}  // namespace report_bench

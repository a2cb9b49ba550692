#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <json/json.h>

class GcAuditActionBase;
class ZrJob;
class ZrStep;
struct GcOrderInfo;

// Audits the fabrication data of one customer order without a user
// interface: a batch program hands over the path of the order's ODB++ archive
// and the order as JSON text. The driver reads the archive into a new job,
// extracts the board nets of the step "edit", runs the actions configured in
// "GcAuditConfig.json" of the program folder in their fixed order, adds
// pictures of impedance traces and BGA areas, writes "<folder>/<job>.json"
// (styled, code page 936) with a packed copy "<job>.json.zip", and appends one
// timing line to "<program folder>/auditLog/<yyyy-mm-dd>-gcAudit.csv".
//
// One object serves one run: construct, ParseCmdLine, StartAudit when that
// returned true, destroy. No exception leaves these functions.
class AutoGcAuditFlow {
public:
    AutoGcAuditFlow();
    ~AutoGcAuditFlow();
    AutoGcAuditFlow(const AutoGcAuditFlow&) = delete;
    AutoGcAuditFlow& operator=(const AutoGcAuditFlow&) = delete;

    // Exactly three arguments: the program, the archive path, the order
    // JSON. False for another count and for an order that is not a JSON
    // object.
    bool ParseCmdLine(int argc, wchar_t** argv);
    // The same for the UTF-8 argument vector of main.
    bool ParseCmdLine(int argc, char** argv);

    // Result codes of StartAudit.
    enum : int {
        kDone = 0,
        kReadFailed = 2,     // the archive could not be read
        kNoEditStep = 3,     // the job has no step "edit"
        kNoConfig = 4,       // "GcAuditConfig.json" is missing or does not parse
        kActionFailed = 10,  // an exception was raised during the audit
    };
    int StartAudit();
    // Appends the log line to the per-day log.
    void WriteLog();

    // The folder that holds "GcAuditConfig.json" and "auditLog"; the folder
    // of the running program unless set.
    void SetProgramFolder(std::string folder) { m_programFolder = std::move(folder); }
    // Replaces the set of actions the audit makes (the registry's by
    // default); used to run the driver with actions of a test.
    void SetActionFactory(std::function<std::vector<GcAuditActionBase*>()> factory) {
        m_actionFactory = std::move(factory);
    }

    const std::wstring& GetJobPath() const { return m_jobPath; }
    const std::wstring& GetFolder() const { return m_folder; }
    const std::wstring& GetJobName() const { return m_jobName; }
    // "<folder>/<job>.json"; its packed copy adds ".zip".
    std::wstring GetResultPath() const;
    const Json::Value& GetResult() const { return m_result; }
    const std::wstring& GetLogLine() const { return m_logLine; }
    const GcOrderInfo* GetOrderInfo() const { return m_pOrderInfo; }
    ZrStep* GetEditStep() const { return m_pEditStep; }
    ZrStep* GetSetStep() const { return m_pSetStep; }
    ZrStep* GetOrigStep() const { return m_pOrigStep; }

    // The job name of an archive file name: without ".tgz" or ".tar.gz" in
    // any letter case, else without its last extension.
    static std::wstring JobNameOf(const std::wstring& fileName);
    // A CSV field as RFC 4180 writes it: quoted, with doubled quotes, when it
    // holds a comma, a quote or a line break.
    static std::wstring CsvField(const std::wstring& text);

private:
    bool GetOrderInfo(std::string text);
    bool ParseConfig(Json::Value& config);
    void CreateActions(Json::Value& config);
    int DoAuditAction();
    void SaveResult(std::wstring folder);
    int RunAudit();
    std::string ProgramFolder() const;

    std::wstring m_jobPath;
    ZrJob* m_pJob = nullptr;
    ZrStep* m_pOrigStep = nullptr;
    ZrStep* m_pEditStep = nullptr;
    ZrStep* m_pSetStep = nullptr;
    Json::Value m_orderJson;  // texts in code page 936
    GcOrderInfo* m_pOrderInfo = nullptr;
    std::wstring m_folder;
    std::wstring m_jobName;
    std::vector<GcAuditActionBase*> m_actions;
    Json::Value m_result;
    std::wstring m_logLine;
    std::uint32_t m_startTick = 0;
    std::uint32_t m_endTick = 0;
    std::string m_programFolder;
    std::function<std::vector<GcAuditActionBase*>()> m_actionFactory;
};

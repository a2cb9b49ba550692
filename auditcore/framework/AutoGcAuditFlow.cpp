/*
 * Audits the board archive of one order and writes a JSON result, a packed copy and a row in a
 * daily CSV log. ParseCmdLine must succeed first, since it sets the archive path and the order
 * data; StartAudit then reads the archive, looks up the steps, extracts the nets, runs the actions
 * and saves. The log row grows in m_logLine along the way, and StartAudit writes it on its failure
 * paths too. The returned code tells at which stage the run ended.
 */
#include "auditcore/framework/AutoGcAuditFlow.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <exception>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/GcAuditActionBase.h"
#include "auditcore/framework/GcAuditActionRegistry.h"
#include "auditcore/outline/GenBGAPic.h"
#include "auditcore/outline/GenImpedanceLinePic.h"
#include "boardkit/model/ZrCompress.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "jobarchive/JobArchive.h"
#include "platform/CodePage936.h"
#include "platform/Folders.h"

namespace {

// Milliseconds of a monotonic clock, truncated to 32 bits like a tick count.
std::uint32_t Tick() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The unsigned subtraction stays right when the 32-bit counter wraps: from 4294967290 to 4 gives
// 10 ms.
std::wstring Millis(std::uint32_t since) { return std::to_wstring(static_cast<std::int32_t>(Tick() - since)); }

// Changes A to Z only; other characters stay as they are, independent of the locale.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
    return text;
}

// Only the text is lowered, so tail must be given in lower case.
bool EndsWithNoCase(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && Lower(text.substr(text.size() - tail.size())) == tail;
}

bool WriteWholeFile(const std::string& path, const std::string& data) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose stands first so that the file is closed even after a short write. Its own result
    // counts as well, because buffered data may fail to reach the disk only at this point.
    return std::fclose(file) == 0 && written;
}

const wchar_t kHeader[] = L"路径,解析时间,抽网络,钻孔,线路,阻焊,字符,板外,set,总共";
const wchar_t kCommentPrefix[] = L"正负片错误:";

}  // namespace

AutoGcAuditFlow::AutoGcAuditFlow() : m_startTick(Tick()) {}

// The actions go first, since they hold plain pointers to the order data and the job released
// after them.
AutoGcAuditFlow::~AutoGcAuditFlow() {
    for (GcAuditActionBase* action : m_actions)
        if (action) action->Release();
    delete m_pOrderInfo;
    if (m_pJob) m_pJob->Release();
}

bool AutoGcAuditFlow::ParseCmdLine(int argc, char** argv) {
    if (argc != 3 || !argv) return false;
    std::vector<std::wstring> wide;
    for (int i = 0; i < argc; ++i) wide.push_back(ZrStringToWString(argv[i] ? argv[i] : ""));
    std::vector<wchar_t*> pointers;
    // The pointers are taken only once wide is complete; growing the vector could move the strings
    // and leave them dangling. The closing null follows the argv convention.
    for (std::wstring& arg : wide) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return ParseCmdLine(argc, pointers.data());
}

bool AutoGcAuditFlow::ParseCmdLine(int argc, wchar_t** argv) {
    // Expects the program name, the archive path and the order JSON.
    if (argc != 3 || !argv || !argv[1] || !argv[2]) return false;
    // Both separators are accepted; "/" is what the driver works with.
    m_jobPath = StandardPathStringPos(ZrWStringToString(argv[1]));
    const std::wstring order = argv[2];
    // The order is parsed as code page 936 text, so its strings can later be copied into the
    // result file without conversion.
    if (!GetOrderInfo(WideToJsonText(order))) return false;
    m_logLine += CsvField(order) + L",";
    return true;
}

// Echoes the order in the bytes it is parsed from and flushes, so it is out before any parse error
// is reported.
bool AutoGcAuditFlow::GetOrderInfo(std::string text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    Json::Value order;
    if (!JsonFromText(text, order)) {
        std::fprintf(stderr, "order audit: the order JSON does not parse\n");
        return false;
    }
    if (!order.isObject()) {
        std::fprintf(stderr, "order audit: the order JSON is not an object\n");
        return false;
    }
    // Reached only for a valid object, so a failed call keeps the earlier order. The old order
    // info is deleted before it is replaced.
    m_orderJson = order;
    delete m_pOrderInfo;
    m_pOrderInfo = new GcOrderInfo(ReadGcOrderInfo(m_orderJson, true));
    return true;
}

std::wstring AutoGcAuditFlow::JobNameOf(const std::wstring& fileName) {
    // Double endings are tried first: "board.tar.gz" gives "board", where a cut at the last dot
    // would leave "board.tar". Otherwise "a.v2.zip" gives "a.v2", and a name whose only dot comes
    // first stays whole.
    for (const wchar_t* tail : {L".tar.gz", L".tgz"})
        if (EndsWithNoCase(fileName, tail)) return fileName.substr(0, fileName.size() - std::wcslen(tail));
    const std::size_t dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0) return fileName;
    return fileName.substr(0, dot);
}

std::wstring AutoGcAuditFlow::CsvField(const std::wstring& text) {
    // Order JSON contains commas and quotes and would otherwise split into several columns. A
    // quote inside is doubled: a,"b" becomes "a,""b""".
    if (text.find_first_of(L",\"\r\n") == std::wstring::npos) return text;
    std::wstring quoted = L"\"";
    for (wchar_t c : text) {
        if (c == L'"') quoted += L'"';
        quoted += c;
    }
    return quoted + L"\"";
}

// Folder and job name are set at the start of RunAudit, so the path has meaning only after
// StartAudit.
std::wstring AutoGcAuditFlow::GetResultPath() const { return m_folder + L"/" + m_jobName + L".json"; }

std::string AutoGcAuditFlow::ProgramFolder() const {
    return m_programFolder.empty() ? platform::ProgramDir() : m_programFolder;
}

// No exception leaves this method. After one, the row gathered so far is still logged, and a
// second failure while logging is swallowed so that the caller still gets kActionFailed.
int AutoGcAuditFlow::StartAudit() {
    try {
        return RunAudit();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "order audit: stopped by an exception: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "order audit: stopped by an exception\n");
    }
    try {
        WriteLog();
    } catch (...) {
    }
    return kActionFailed;
}

int AutoGcAuditFlow::RunAudit() {
    m_logLine += CsvField(m_jobPath);
    const std::size_t slash = m_jobPath.rfind(L'/');
    // A bare file name lies in the current folder.
    m_folder = slash == std::wstring::npos ? L"." : m_jobPath.substr(0, slash);
    // For "/a.tgz" the part before the slash is empty, which would not name the root folder.
    if (slash == 0) m_folder = L"/";
    m_jobName = JobNameOf(slash == std::wstring::npos ? m_jobPath : m_jobPath.substr(slash + 1));

    m_pJob = ZrJob::Create();
    m_pJob->SetJobName(m_jobName.c_str());

    const std::uint32_t parseStart = Tick();
    JobArchive reader(m_jobPath, m_folder);
    reader.SetThisJob(m_pJob);
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    const bool parsed = reader.Parse(done, total);
    // Added before the success check, so the row of an unreadable archive shows the time spent
    // too.
    m_logLine += L"," + Millis(parseStart);
    if (!parsed) {
        std::fprintf(stderr, "order audit: the archive could not be read: %s\n", reader.GetReason().c_str());
        WriteLog();
        return kReadFailed;
    }

    // Names are compared without regard to case, and the last step of a name wins. Only the edit
    // step is required; the set step may stay null and reaches the actions that way.
    for (ZrStep* step : m_pJob->GetSteps()) {
        const std::wstring name = Lower(step->GetStepName());
        if (name == L"orig") m_pOrigStep = step;
        if (name == L"edit") m_pEditStep = step;
        if (name == L"set") m_pSetStep = step;
    }
    if (!m_pEditStep) {
        WriteLog();
        return kNoEditStep;
    }

    const std::uint32_t netStart = Tick();
    m_pEditStep->ExtractBoardNet(0.000254);
    m_logLine += L"," + Millis(netStart);

    Json::Value config;
    if (!ParseConfig(config)) {
        WriteLog();
        return kNoConfig;
    }
    CreateActions(config);
    DoAuditAction();
    SaveResult(m_folder);
    WriteLog();
    return kDone;
}

bool AutoGcAuditFlow::ParseConfig(Json::Value& config) {
    const std::string path = ProgramFolder() + "/GcAuditConfig.json";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "order audit: cannot open %s\n", path.c_str());
        return false;
    }
    std::string text;
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, got);
    std::fclose(file);
    // CreateActions looks up members by key, which needs an object, so any other JSON value is
    // refused here.
    if (!JsonFromText(text, config) || !config.isObject()) {
        std::fprintf(stderr, "order audit: %s is no JSON object\n", path.c_str());
        return false;
    }
    return true;
}

void AutoGcAuditFlow::CreateActions(Json::Value& config) {
    // A factory that has been set replaces the standard list. The destructor releases these
    // actions; the job, steps and order info handed to them below are only borrowed.
    m_actions = m_actionFactory ? m_actionFactory() : CreateGcAuditActions();
    for (GcAuditActionBase* action : m_actions) {
        if (!action) continue;
        const char* key = action->GetActionKey();
        // An action without settings gets a null value, and SetConfig is called all the same.
        action->SetConfig(config.isMember(key) ? config[key] : Json::Value());
        action->m_pJob = m_pJob;
        action->m_pEditStep = m_pEditStep;
        action->m_pSetStep = m_pSetStep;
        action->m_pOrderInfo = m_pOrderInfo;
    }
}

int AutoGcAuditFlow::DoAuditAction() {
    bool anyProblem = false;
    std::string problems;
    for (GcAuditActionBase* action : m_actions) {
        if (!action) continue;
        const std::uint32_t start = Tick();
        if (!action->m_bEnable) continue;
        // The return value decides only whether the result is stored; the time and any problem
        // text are taken either way.
        if (action->StartAction()) m_result[action->GetActionKey()] = action->m_result;
        m_logLine += L"," + Millis(start);
        if (action->m_bProblem) {
            anyProblem = true;
            problems += action->m_strProblem;
        }
    }
    // The collected texts name features that conflict with the negative
    // process the order asks for.
    if (anyProblem && m_pOrderInfo && m_pOrderInfo->negative)
        m_result["comment"] = WideToJsonText(kCommentPrefix) + platform::Utf8ToCp936(problems) + "\r\n";
    m_result["orderInfo"] = m_orderJson;

    std::vector<std::string> paths;
    GenImpedanceLinePic impedance(m_pEditStep);
    impedance.SaveImage(m_folder, paths);
    // The result holds code page 936 strings, so the UTF-8 paths are converted. The member appears
    // with the first append, so without pictures there is no empty array.
    for (const std::string& path : paths)
        m_result["impedImage"].append(platform::Utf8ToCp936(StandardPathPos(path.c_str())));

    // The vector is reused; emptying it keeps impedance pictures out of the BGA list.
    paths.clear();
    GenBGAPic bga(m_pEditStep);
    const std::string folder = ZrWStringToString(m_folder);
    bga.SaveImage(folder + "/bgaTop.png", folder + "/bgaBot.png", paths);
    for (const std::string& path : paths)
        m_result["BGAImage"].append(platform::Utf8ToCp936(StandardPathPos(path.c_str())));
    return 0;
}

void AutoGcAuditFlow::SaveResult(std::wstring folder) {
    const std::string path = ZrWStringToString(folder + L"/" + m_jobName + L".json");
    if (!WriteWholeFile(path, JsonToText(m_result, JsonLayout::Styled))) {
        std::fprintf(stderr, "order audit: cannot write %s\n", path.c_str());
        return;
    }
    // Packs the file just written, so this comes after the successful write: "x.json" gives
    // "x.json.zip".
    ZrCompress compress;
    const std::string packed = path + ".zip";
    if (compress.CompressFile(path.c_str(), packed.c_str()) != 0)
        std::fprintf(stderr, "order audit: cannot write %s\n", packed.c_str());
}

// Appends one row, so it must run once per audit, at the end of whichever path RunAudit takes.
void AutoGcAuditFlow::WriteLog() {
    m_endTick = Tick();
    const std::string folder = ProgramFolder() + "/auditLog";
    ::mkdir(folder.c_str(), 0755);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::snprintf(date, sizeof(date), "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::string path = folder + "/" + date + "-gcAudit.csv";
    // Must be asked before fopen, because mode "ab" creates a missing file and the header would
    // then never be written.
    const bool present = ::access(path.c_str(), R_OK | W_OK) == 0;
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        std::fprintf(stderr, "order audit: cannot write %s\n", path.c_str());
        return;
    }
    if (!present) {
        const std::string header = WideToJsonText(kHeader) + "\n";
        std::fwrite(header.data(), 1, header.size(), file);
    }
    // The last column is the time since construction, so it also covers reading the command line.
    const std::string line = WideToJsonText(m_logLine) + "," +
                             std::to_string(static_cast<std::int32_t>(m_endTick - m_startTick)) + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

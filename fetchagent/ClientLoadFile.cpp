/*
 * Prepares a job from an online service: it sends the command line's parameter as a query, turns
 * the reply into file names and URLs, and stores and attaches the packed audit result before the
 * layer files follow. StartWork runs the steps in order and stops at the first that returns
 * nonzero, with the reason in m_error. The service address is shared by the whole process behind
 * its own mutex, and one set for the run wins over the settings file.
 */
#include "fetchagent/ClientLoadFile.h"

#include "auditcore/framework/AuditResultInfo.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStringUtil.h"
#include "fetchagent/CurlTransfer.h"
#include "fetchagent/FetchCommon.h"
#include "platform/IniFile.h"

namespace {

const char* const kConfigError = "读配置文件出错";
const char* const kBadCommandLine = "非法命令行";
const char* const kQueryFailed = "http请求查询参数失败";

const char* const kSettingsFile = "clientConfig.ini";

std::mutex g_runAddressMutex;
std::string g_runAddress;

}  // namespace

ClientLoadFile::ClientLoadFile() = default;

std::string ClientLoadFile::ServiceAddress() {
    {
        // The copy to return is made under the lock, which is released before the settings file is
        // read.
        std::lock_guard<std::mutex> lock(g_runAddressMutex);
        if (!g_runAddress.empty()) return g_runAddress;
    }
    return ConfiguredServiceAddress();
}

std::string ClientLoadFile::ConfiguredServiceAddress() { return fetchagent::ServiceAddress(kSettingsFile); }

void ClientLoadFile::SetServiceAddress(const std::string& address) {
    std::lock_guard<std::mutex> lock(g_runAddressMutex);
    g_runAddress = address;
}

ClientLoadFile::~ClientLoadFile() {
    // The flag is set before the first join so that all workers wind down together. The queued
    // items are freed only after every worker has ended, as a worker may still be using one.
    m_stop.store(true);
    for (std::thread* worker : m_workers) {
        if (worker->joinable()) worker->join();
        delete worker;
    }
    for (GerberFileItem* item : m_workList) delete item;
}

void ClientLoadFile::SetParam(ZrJob* job, const char* parameter) {
    m_job = job;
    m_parameter = parameter ? parameter : "";
}

int ClientLoadFile::StartWork() {
    // The order is fixed: the query needs the prefix from ReadConfig, and the result needs the
    // names from the reply. The job gets its name only after all four succeed.
    if (ReadConfig() || ParseJobParam() || LoadParseResult() || LoadParseGerber()) return 1;
    m_job->SetJobName(ZrStringToWString(m_param.uniqueKey).c_str());
    return 0;
}

void ClientLoadFile::GetFileNum(int& done, int& total) const {
    // The two counters are read one after the other, so the pair need not belong to the same
    // moment.
    done = m_done.load();
    total = m_total.load();
}

int ClientLoadFile::ReadConfig() {
    const std::string folder = fetchagent::ProgramFolder();
    m_cacheFolder = folder + "cache";
    const std::string ini = folder + kSettingsFile;
    const std::string domain = ServiceAddress();
    if (domain.empty()) {
        m_error = kConfigError;
        return 1;
    }
    m_queryPrefix = domain + "/cam/queryResult?";
    m_workerCount = fetchagent::WorkerCountSetting(platform::GetProfileString(ini, "Client", "threadCount", "", 32));
    return 0;
}

int ClientLoadFile::ParseJobParam() {
    if (!fetchagent::HasKeyAndSign(m_parameter)) {
        m_error = kBadCommandLine;
        return 1;
    }
    const CurlResult reply = CurlGetString(m_queryPrefix + fetchagent::QueryPart(m_parameter));
    Json::Value data;
    std::string downLoadUrl, gerberNames, attachentUrl, attachentNames;
    // Filled locally and moved into m_param at the end, so a bad reply leaves m_param as it was.
    JobParam param;
    const bool ok = reply.success && fetchagent::ParseServiceReply(reply.text, data) &&
                    fetchagent::ReadReplyText(data, "uniqueKey", param.uniqueKey) &&
                    fetchagent::ReadReplyText(data, "downLoadUrl", downLoadUrl) &&
                    fetchagent::ReadReplyText(data, "resultFileName", param.resultFileName) &&
                    fetchagent::ReadReplyText(data, "gerberNameList", gerberNames) &&
                    fetchagent::ReadReplyText(data, "attachentUrl", attachentUrl) &&
                    fetchagent::ReadReplyText(data, "attachentNameList", attachentNames);
    if (!ok) {
        m_error += kQueryFailed;
        return 1;
    }
    // Converted before any joining, so map keys and URLs both hold the converted text.
    for (std::string* text : {&param.uniqueKey, &downLoadUrl, &param.resultFileName, &gerberNames, &attachentUrl,
                              &attachentNames})
        *text = ZrUTF8ToString(text->c_str());
    param.resultUrl = downLoadUrl + "/" + param.resultFileName;
    std::vector<std::string> names;
    ParseNameList(gerberNames, "??", names);
    for (const std::string& name : names) param.layerFiles[name] = downLoadUrl + "/" + name;
    names.clear();
    ParseNameList(attachentNames, "??", names);
    for (const std::string& name : names) param.attachments[name] = attachentUrl + "/" + name;
    m_param = std::move(param);
    return 0;
}

void ClientLoadFile::ParseNameList(const std::string& list, const std::string& separator,
                                   std::vector<std::string>& names) {
    fetchagent::SplitNameList(list, separator, names);
}

int ClientLoadFile::LoadParseResult() {
    // A result an earlier load left with the job goes first.
    ReleaseJobAuditResult(m_job);
    std::string path;
    if (!fetchagent::MakeJobFolder(m_cacheFolder, m_param.uniqueKey, path)) {
        m_error = fetchagent::FolderError(path);
        return 1;
    }
    // From here m_cacheFolder is the job's own folder, no longer the common cache root that
    // ReadConfig set.
    m_cacheFolder = path;
    // The file name comes from the service's reply, so it is checked before it becomes part of a
    // local path.
    if (!fetchagent::IsSafeLocalName(m_param.resultFileName)) {
        m_error = "下载结果文件失败";
        return 1;
    }
    path += "/" + m_param.resultFileName;
    const CurlResult download = CurlDownloadFile(m_param.resultUrl, path);
    if (!download.success) {
        m_error = "下载结果文件失败" + download.text;
        return 1;
    }
    AuditResultInfo* result = nullptr;
    const int loaded = fetchagent::LoadPackedResult(path, m_job, result);
    if (loaded == 1) {
        m_error = "结果文件下载失败";
        return 1;
    }
    if (loaded == 2) {
        m_error += "结果文件格式不对";
        return 1;
    }
    // The loader and the job now refer to the same result object.
    m_result = result;
    AttachJobAuditResult(m_job, m_result);
    return 0;
}

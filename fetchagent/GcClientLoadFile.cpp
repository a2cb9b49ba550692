/*
 * Fetches one prepared job over HTTP and fills the caller's ZrJob from it. StartWork runs four
 * steps that each return 0 or 1 and leave a message in m_error on failure: settings, service
 * reply, packed result, archive. They hand their values on through members, so SetParam comes
 * first and the order is fixed. The archive is downloaded on every run that gets that far, but a
 * marker file with its digest lets an unchanged one be read from the folder unpacked earlier.
 */
#include "fetchagent/GcClientLoadFile.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include "auditcore/framework/AuditResultInfo.h"
#include "auditcore/intake/MD5.h"
#include "boardkit/model/ZrStringUtil.h"
#include "fetchagent/CurlTransfer.h"
#include "fetchagent/FetchCommon.h"
#include "jobarchive/JobArchive.h"

namespace {

const char* const kDownloadFailed = "下载结果文件失败";

// The URL without its query, so that no key or signature reaches a message.
std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

// The folder the archive is unpacked into: its path without ".tgz" (a name
// without ".tgz" gets ".d" added instead).
std::string UnpackedFolder(const std::string& archive) {
    const std::size_t tgz = archive.rfind(".tgz");
    return tgz == std::string::npos ? archive + ".d" : archive.substr(0, tgz);
}

// A file that cannot be opened reads as "". Binary mode keeps the bytes as they are, so the text
// can be compared with a digest exactly.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Copies share the job and result pointers, and the destructor releases neither.
GcClientLoadFile::GcClientLoadFile() = default;
GcClientLoadFile::GcClientLoadFile(const GcClientLoadFile& other) = default;
GcClientLoadFile& GcClientLoadFile::operator=(const GcClientLoadFile& other) = default;
GcClientLoadFile::~GcClientLoadFile() = default;

void GcClientLoadFile::SetParam(ZrJob* job, const char* parameter) {
    m_job = job;
    // A null parameter becomes "", which ParseJobParam then refuses for want of "key" and "sign".
    m_parameter = parameter ? parameter : "";
}

int GcClientLoadFile::StartWork() {
    // The first step that fails stops the chain. ReadConfig sets the query prefix for
    // ParseJobParam, whose m_param both loading steps read, and LoadParseResult sets the job
    // folder for LoadParseTgz.
    if (ReadConfig() || ParseJobParam() || LoadParseResult() || LoadParseTgz()) return 1;
    return 0;
}

std::string GcClientLoadFile::GetUrlFileName(const std::string& url) {
    // A query stays in the name: "/r/a.tgz?k=1" gives "a.tgz?k=1". A URL ending in "/" gives "",
    // which IsSafeLocalName refuses later.
    std::size_t at = url.rfind('/');
    if (at == std::string::npos) at = url.rfind('\\');
    return at == std::string::npos ? std::string() : url.substr(at + 1);
}

int GcClientLoadFile::ReadConfig() {
    const std::string folder = fetchagent::ProgramFolder();
    m_cacheFolder = folder + "cache";
    const std::string domain = fetchagent::ServiceAddress("clientConfigGc.ini");
    if (domain.empty()) {
        m_error = "读配置文件出错";
        return 1;
    }
    m_queryPrefix = domain + "/cam/queryEngineResult?";
    return 0;
}

int GcClientLoadFile::ParseJobParam() {
    if (!fetchagent::HasKeyAndSign(m_parameter)) {
        m_error = "命令行参数错误" + m_parameter;
        return 1;
    }
    const std::string url = m_queryPrefix + fetchagent::QueryPart(m_parameter);
    const CurlResult reply = CurlGetString(url);
    if (!reply.success) {
        m_error = "http获取链接错误" + WithoutQuery(url);
        return 1;
    }
    Json::Value data;
    // The reply is read into a local record and moved to m_param only when every field was
    // readable, so a bad reply leaves the former values whole. A missing field passes as ""; an
    // empty inner_id then fails in MakeJobFolder, and an empty URL at its download.
    GcJobParam param;
    std::string attachmentPath, attachmentNames;
    const bool ok = fetchagent::ParseServiceReply(reply.text, data) &&
                    fetchagent::ReadReplyText(data, "inner_id", param.innerId) &&
                    fetchagent::ReadReplyText(data, "order_remark", param.orderRemark) &&
                    fetchagent::ReadReplyText(data, "market_remark", param.marketRemark) &&
                    fetchagent::ReadReplyText(data, "customer_require", param.customerRequire) &&
                    fetchagent::ReadReplyText(data, "attachment_path", attachmentPath) &&
                    fetchagent::ReadReplyText(data, "attachment_namelist", attachmentNames) &&
                    fetchagent::ReadReplyText(data, "tgz_path", param.tgzUrl) &&
                    fetchagent::ReadReplyText(data, "result_path", param.resultUrl);
    if (!ok) {
        m_error += "code为0，获取审核参数错误";
        return 1;
    }
    std::vector<std::string> names;
    ParseNameList(attachmentNames, "??", names);
    for (const std::string& name : names) param.attachments[name] = attachmentPath + "/" + name;
    m_param = std::move(param);
    return 0;
}

void GcClientLoadFile::ParseNameList(const std::string& list, const std::string& separator,
                                     std::vector<std::string>& names) {
    fetchagent::SplitNameList(list, separator, names);
}

int GcClientLoadFile::LoadParseResult() {
    // This comes before the first step that can fail, so it is done for a failed load as well.
    ReleaseJobAuditResult(m_job);
    const std::string fileName = GetUrlFileName(m_param.resultUrl);
    std::string path;
    if (!fetchagent::MakeJobFolder(m_cacheFolder, m_param.innerId, path)) {
        m_error = fetchagent::FolderError(path);
        return 1;
    }
    m_jobFolder = path;
    path += "/" + fileName;
    // A refused name yields a default CurlResult, whose success is false, so it takes the same
    // error branch without any request being sent.
    const CurlResult download = fetchagent::IsSafeLocalName(fileName) ? CurlDownloadFile(m_param.resultUrl, path)
                                                                       : CurlResult();
    if (!download.success) {
        m_error = kDownloadFailed + download.text + WithoutQuery(m_param.resultUrl) + "," + path;
        return 1;
    }
    AuditResultInfo* result = nullptr;
    const int loaded = fetchagent::LoadPackedResult(path, m_job, result);
    if (loaded == 1) {
        m_error = "结果文件解压错误" + path;
        return 1;
    }
    if (loaded == 2) {
        m_error += "结果文件格式不对";
        return 1;
    }
    // The remarks come from the service's reply, not from the result file. They are set after the
    // load and before the result is attached, so the job receives it complete.
    result->orderRemark = ZrStringToWString(ZrUTF8ToString(m_param.orderRemark.c_str()));
    result->marketRemark = ZrStringToWString(ZrUTF8ToString(m_param.marketRemark.c_str()));
    result->customerRequire = ZrStringToWString(ZrUTF8ToString(m_param.customerRequire.c_str()));
    m_result = result;
    AttachJobAuditResult(m_job, m_result);
    return 0;
}

int GcClientLoadFile::LoadParseTgz() {
    const std::string fileName = GetUrlFileName(m_param.tgzUrl);
    m_archivePath = m_jobFolder + "/" + fileName;
    const CurlResult download = fetchagent::IsSafeLocalName(fileName) ? CurlDownloadFile(m_param.tgzUrl, m_archivePath)
                                                                       : CurlResult();
    if (!download.success) {
        m_error = kDownloadFailed + download.text + "," + WithoutQuery(m_param.tgzUrl);
        return 1;
    }
    // The marker holds the digest of the archive it was unpacked from, so a
    // changed archive on the server is unpacked again.
    const std::string folder = UnpackedFolder(m_archivePath);
    const std::string marker = folder + "/finish";
    const std::string digest = MD5().FileToMD5(m_archivePath);
    // Both conditions are needed: the marker shows that an earlier load finished, and its digest
    // that it was for this very archive.
    const bool unpacked = fetchagent::FileReadWritable(marker) && FileText(marker) == digest;
    // An old marker must go before the folder is written again. If archive B failed halfway over
    // A's files and the server then returned to A, A's marker would match a mixed folder.
    if (!unpacked) std::remove(marker.c_str());
    // The unpacked folder holds the job below it, as the archive did.
    std::wstring input = ZrStringToWString(m_archivePath);
    // An archive still to be unpacked is passed as the file itself. For an unpacked one the input
    // is the path GetStepDirPath finds, or the folder when it finds none.
    if (unpacked) {
        input = JobArchive::GetStepDirPath(ZrStringToWString(folder));
        if (input.empty()) input = ZrStringToWString(folder);
    }
    JobArchive archive(input, ZrStringToWString(m_jobFolder));
    archive.SetThisJob(m_job);
    // Parse needs the two counters, but they are local, so this loader reports no progress from
    // them.
    std::atomic<int> done{0}, total{0};
    if (!archive.Parse(done, total)) {
        m_error = "tgz文件解析失败";
        return 1;
    }
    // Written only after a successful Parse, so a failed one is tried from the archive next time.
    // The stream makes no folder: if it is absent, no marker appears, the step still returns 0 and
    // the next load unpacks again.
    std::ofstream(marker, std::ios::binary) << digest;
    return 0;
}

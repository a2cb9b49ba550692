// The layer step of a job load: worker threads fetch, unpack and read every
// layer file of the job into a layer of its own.
#include <cstring>
#include <exception>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/AuditResultInfo.h"
#include "auditcore/intake/MD5.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/RS274XParse.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrCompress.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "fetchagent/ClientLoadFile.h"
#include "fetchagent/CurlTransfer.h"
#include "fetchagent/FetchCommon.h"

namespace {

const char* const kDownloadFailed = "gerber文件下载失败";
const char* const kImportFailed = "gerber文件解析失败";

const Json::Value& MemberOf(const Json::Value& v, const std::string& key) {
    static const Json::Value kNull;
    if (!v.isObject()) return kNull;
    const Json::Value* m = v.find(key.data(), key.data() + key.size());
    return m ? *m : kNull;
}

// Record values: a missing or mistyped key reads as 0 or "".
int IntOf(const Json::Value& record, const char* key) {
    const Json::Value& v = MemberOf(record, key);
    return v.isInt() ? v.asInt() : 0;
}

std::string TextOf(const Json::Value& record, const char* key) {
    const Json::Value& v = MemberOf(record, key);
    return v.isString() ? v.asString() : std::string();
}

// Offsets are stored as texts; numbers are taken through their text form.
double OffsetOf(const Json::Value& record, const char* key) {
    const Json::Value& v = MemberOf(record, key);
    if (v.isString()) return JsonTextToDouble(v.asString());
    return v.isNumeric() ? v.asDouble() : 0.0;
}

// The records of the result's layer section (the key the report driver
// writes), or an empty array.
Json::Value LayerRecords(const Json::Value& root) {
    const Json::Value& records = MemberOf(MemberOf(root, WideToJsonText(L"层信息")), "LayerInfo");
    return records.isArray() ? records : Json::Value(Json::arrayValue);
}

// The first record whose "oldName" + suffix equals the name, or null.
const Json::Value* FindRecord(const Json::Value& records, const std::string& name, const char* suffix) {
    for (const Json::Value& record : records)
        if (TextOf(record, "oldName") + suffix == name) return &record;
    return nullptr;
}

// The layer's file name: the URL's text between its last "/" and its last
// ".zip"; false when either is missing or out of order.
bool LayerFileName(const std::string& url, std::string& name) {
    const std::size_t slash = url.rfind('/');
    const std::size_t zip = url.rfind(".zip");
    if (slash == std::string::npos || zip == std::string::npos || zip <= slash) return false;
    name = url.substr(slash + 1, zip - slash - 1);
    return true;
}

FileFormat* FormatOf(const Json::Value& record, char* text, int length) {
    const Json::Value& format = MemberOf(record, "fileFormat");
    return FileFormat::Create(static_cast<FileType>(IntOf(format, "fileType")), L"", text, length,
                              IntOf(format, "interBit"), IntOf(format, "decimalBit"),
                              static_cast<ZRUnitType>(IntOf(format, "unit")), IntOf(format, "absCoord") == 1,
                              static_cast<ZeroOmitted>(IntOf(format, "zeroOmitted")), OffsetOf(format, "OffsetX"),
                              OffsetOf(format, "OffsetY"));
}

// Reads the file text into the layer ref with the reader of its type: the
// Gerber reader for RS-274X and RS-274D, the Excellon reader for drill files.
void ReadLayerText(FileFormat* format, ZrLayerref* layerref, int fileType, const Json::Value& record) {
    if (fileType == FILE_RS274X || fileType == FILE_RS274D) {
        RS274XParse parse(format, layerref);
        parse.ImprotRs274x();
    } else if (fileType == FILE_EXCELLON) {
        const Json::Value& fields = MemberOf(record, "fileFormat");
        if (IntOf(fields, "interBit") == 0 && IntOf(fields, "decimalBit") == 0) format->SetDecimal(true);
        ExcellonParse parse(format, layerref);
        parse.ImportExcellon();
    }
}

}  // namespace

GerberFileItem::GerberFileItem(std::string fileUrl, std::string path)
    : url(std::move(fileUrl)), localPath(std::move(path)) {}

bool GerberFileItem::Fetch() {
    if (!expectedMD5.empty() && fetchagent::FileReadWritable(localPath) &&
        MD5().FileToMD5(localPath) == expectedMD5)
        return true;
    if (!CurlDownloadFile(url, localPath).success) return false;
    // A truncated or altered file must not be read as the layer.
    return expectedMD5.empty() || MD5().FileToMD5(localPath) == expectedMD5;
}

void GerberFileItem::Process(ClientLoadFile& loader) {
    const char* error = nullptr;
    try {
        // The name the reply gave, after the job folder and its "/".
        const std::string& folder = loader.m_cacheFolder;
        const bool safe = localPath.size() > folder.size() &&
                          fetchagent::IsSafeLocalName(localPath.substr(folder.size() + 1));
        if (!safe || !Fetch())
            error = kDownloadFailed;
        else if (ImportLayer(loader.m_job, loader.m_result, loader) != 0)
            error = kImportFailed;
    } catch (...) {
        error = kImportFailed;
    }
    loader.FinishFile(error);
}

int GerberFileItem::ImportLayer(ZrJob* job, AuditResultInfo* result, ClientLoadFile& loader) {
    char* unpacked = nullptr;
    ZrCompress compress;
    const int n = compress.DecompressFileToMemory(localPath.c_str(), unpacked);
    if (n < 0) return 1;
    // The format record takes the text over; it keeps every byte and ends
    // with a zero.
    char* text = new char[static_cast<std::size_t>(n) + 1];
    std::memcpy(text, unpacked, static_cast<std::size_t>(n));
    text[n] = '\0';
    delete[] unpacked;
    std::string fileName;
    const Json::Value records = result ? LayerRecords(result->root) : Json::Value(Json::arrayValue);
    const Json::Value* record = LayerFileName(url, fileName) ? FindRecord(records, fileName, "") : nullptr;
    if (!record) {
        delete[] text;
        return 1;
    }
    FileFormat* format = FormatOf(*record, text, n);
    ZrLayerref* layerref = ZrLayerref::Create();
    {
        std::lock_guard<std::mutex> lock(loader.m_listLock);
        ZrLayer* layer = ZrLayer::Create();
        layer->SetColor(ZrColor::GetFreeColor());
        layer->SetName(ZrStringToWString(TextOf(*record, "name")).c_str());
        layer->SetOldName(ZrStringToWString(fileName).c_str());
        layer->SetLayerType(static_cast<LayerType>(IntOf(*record, "layerType")));
        job->AppendLayer(layer);
        layerref->SetFileFormat(format);
        layerref->SetLayer(layer);
        ZrStep* step = job->GetWorkStep();
        if (!step) {
            step = ZrStep::Create();
            job->AppendStep(step);
        }
        step->AppendLayerref(layerref);
    }
    ReadLayerText(format, layerref, IntOf(MemberOf(*record, "fileFormat"), "fileType"), *record);
    layerref->Update();
    return 0;
}

int ClientLoadFile::LoadParseGerber() {
    m_total.store(static_cast<int>(m_param.layerFiles.size()));
    m_done.store(0);
    m_finished = 0;
    const Json::Value records = m_result ? LayerRecords(m_result->root) : Json::Value(Json::arrayValue);
    for (const auto& [name, url] : m_param.layerFiles) {
        auto* item = new GerberFileItem(url, m_cacheFolder + "/" + name);
        if (const Json::Value* record = FindRecord(records, name, ".zip")) item->expectedMD5 = TextOf(*record, "fileMD5");
        m_workList.push_back(item);
    }
    if (m_param.layerFiles.empty()) return 0;
    for (int i = 0; i < m_workerCount; ++i) m_workers.push_back(new std::thread(&ClientLoadFile::WorkThread, this));
    std::unique_lock<std::mutex> lock(m_listLock);
    m_doneEvent.wait(lock, [this] { return m_finished >= m_total.load(); });
    return m_error.empty() ? 0 : 1;
}

void ClientLoadFile::WorkThread() {
    while (!m_stop.load()) {
        GerberFileItem* item = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_listLock);
            if (m_workList.empty()) return;
            item = m_workList.front();
            m_workList.pop_front();
        }
        item->Process(*this);
        delete item;
    }
}

void ClientLoadFile::FinishFile(const char* error) {
    std::lock_guard<std::mutex> lock(m_listLock);
    if (error) m_error = error;
    // Counted before the waiting caller can wake, so the progress reads
    // (n, n) once StartWork has returned.
    m_done.fetch_add(1);
    ++m_finished;
    if (m_finished >= m_total.load()) m_doneEvent.notify_all();
}

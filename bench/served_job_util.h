#pragma once

#include <QByteArray>

#include <filesystem>
#include <fstream>
#include <string>

#include <json/json.h>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/MD5.h"
#include "boardkit/model/ZrCompress.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "fetchagent/FetchCommon.h"

// A job the online service prepared, served from a loopback server for the
// job loader: layer files under /files, the stored result with one layer
// record per file, the job query, and the loader's settings file that names
// the server.
namespace servedjob {

inline QByteArray Packed(const std::string& text) {
    char* out = nullptr;
    const int n = ZrCompress().CompressMemory(text.data(), static_cast<int>(text.size()), out);
    QByteArray packed(out, n);
    delete[] out;
    return packed;
}

struct Layers {
    Json::Value records{Json::arrayValue};
    std::string names;  // the query's list, "??" between the file names
};

// Serves `reply` (whose body is the packed file) as layer file `index`
// ("layer<100 + index>.gbr.zip") and adds its record.
inline void AddLayer(netkit::HttpTestServer& server, Layers& layers, int index, const netkit::HttpReply& reply) {
    const std::string name = "layer" + std::to_string(100 + index) + ".gbr";
    server.SetReply(QByteArray::fromStdString("/files/" + name + ".zip"), reply);
    Json::Value record;
    record["oldName"] = name;
    record["name"] = "L" + std::to_string(index);
    record["layerType"] = 1;
    record["fileMD5"] = MD5().ToMD5(reply.body.toStdString());
    record["fileFormat"]["fileType"] = 0;
    layers.records.append(record);
    layers.names += (layers.names.empty() ? "" : "??") + name + ".zip";
}

// The stored result and the query of job "bench", and the loader's settings
// in `program` (made the loader's program folder).
inline void ServeJob(netkit::HttpTestServer& server, const Layers& layers, const std::filesystem::path& program,
                     int workers) {
    const std::string base = server.BaseUrl().toStdString();
    Json::Value root;
    root[WideToJsonText(L"层信息")]["LayerInfo"] = layers.records;
    netkit::HttpReply result;
    result.body = Packed(JsonToText(root, JsonLayout::OneLine));
    server.SetReply("/files/result.zip", result);
    Json::Value query;
    query["code"] = 1;
    query["data"]["uniqueKey"] = "bench";
    query["data"]["downLoadUrl"] = base + "/files";
    query["data"]["resultFileName"] = "result.zip";
    query["data"]["gerberNameList"] = layers.names;
    netkit::HttpReply answer;
    answer.body = QByteArray::fromStdString(JsonToText(query, JsonLayout::OneLine));
    server.SetReply("/cam/queryResult", answer);
    std::filesystem::create_directories(program);
    std::ofstream(program / "clientConfig.ini") << "[Client]\ndomainUrl=" << base << "\nthreadCount=" << workers << "\n";
    fetchagent::SetProgramFolderForTests(program.string());
}

}  // namespace servedjob

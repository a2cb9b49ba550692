/*
 * Turns a recognition result into JSON: the text form writes the tree built for the whole result,
 * which nests one object per file set under the members' own names.
 */
#include "auditcore/intake/DecResult.h"

Json::Value FileAttri::TransToJsonData() const {
    Json::Value v(Json::objectValue);
    v["nFileFormat"] = nFileFormat;
    v["nBeGerber"] = nBeGerber;
    v["convertTool"] = convertTool;
    v["convertToolVer"] = convertToolVer;
    v["filePath"] = filePath;
    v["fileName"] = fileName;
    return v;
}

Json::Value DecResult::TransToJsonData() const {
    Json::Value v(Json::objectValue);
    v["iFileSize"] = Json::UInt(iFileSize);
    v["nDecResult"] = nDecResult;
    v["oriAppendixPath"] = oriAppendixPath;
    // A reader must accept two types for this key: no names gives the string "", while a single
    // name gives an array holding one string.
    if (oriAppendixNames.empty()) {
        v["oriAppendixNames"] = "";
    } else {
        Json::Value names(Json::arrayValue);
        for (const std::string& n : oriAppendixNames) names.append(n);
        v["oriAppendixNames"] = names;
    }
    if (fileSets.empty()) {
        v["fileSets"] = "";
    } else {
        Json::Value sets(Json::arrayValue);
        for (const FileAttri& f : fileSets) sets.append(f.TransToJsonData());
        v["fileSets"] = sets;
    }
    v["GcFilePath"] = GcFilePath;
    v["autoAuditResult"] = autoAuditResult;
    return v;
}

std::string DecResult::TransToJsonString() const {
    // StyledWriter ends its text with a line break.
    Json::StyledWriter writer;
    return writer.write(TransToJsonData());
}

/*
 * Converts the service's message body, its data record and the tip inside that record between C++
 * members and JSON. Two tables pair JSON names with text members and drive both reading and
 * writing, so a new plain text member needs a row there, while embedded and structured members are
 * handled by hand. Writing goes from the inside out: the tip becomes a value, the data record a
 * JSON text, and the body embeds that text. Reading goes the other way and resets a record before
 * filling it, so a failed parse leaves the reset state behind.
 */
#include "deskshell/net/ServiceBody.h"

#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceText.h"

namespace {

// Ties a JSON name to a std::string member of Record. The pointer to member lets one loop serve
// any record type without code for each field.
template <typename Record>
struct TextField {
    const char* name;
    std::string Record::*member;
};

using BodyField = TextField<ServiceBody>;
using DataField = TextField<ServiceData>;

// The body's text members in reading order (orderinfo, the embedded member,
// is read between pcbcount and code).
const BodyField kBodyTexts[] = {
    {"loginmode", &ServiceBody::loginmode},
    {"areacode", &ServiceBody::areacode},
    {"userid", &ServiceBody::userid},
    {"password", &ServiceBody::password},
    {"mac", &ServiceBody::mac},
    {"appver", &ServiceBody::appver},
    {"type", &ServiceBody::type},
    {"salesman", &ServiceBody::salesman},
    {"backurl", &ServiceBody::backurl},
    {"token", &ServiceBody::token},
    {"transtype", &ServiceBody::transtype},
    {"updatetype", &ServiceBody::updatetype},
    {"transTool", &ServiceBody::transTool},
    {"md5", &ServiceBody::md5},
    {"pushflag", &ServiceBody::pushflag},
    {"check", &ServiceBody::check},
    {"fileurl", &ServiceBody::fileurl},
    {"dbmd5", &ServiceBody::dbmd5},
    {"gerberresult", &ServiceBody::gerberresult},
    {"gerberurl", &ServiceBody::gerberurl},
    {"bomresult", &ServiceBody::bomresult},
    {"bomurl", &ServiceBody::bomurl},
    {"coordresult", &ServiceBody::coordresult},
    {"coordurl", &ServiceBody::coordurl},
    {"level", &ServiceBody::level},
    {"gerbercount", &ServiceBody::gerbercount},
    {"pcbcount", &ServiceBody::pcbcount},
    {"code", &ServiceBody::code},
    {"msg", &ServiceBody::msg},
};

// The data record's text members in reading order.
const DataField kDataTexts[] = {
    {"severtime", &ServiceData::severtime},
    {"token", &ServiceData::token},
    {"gerbercount", &ServiceData::gerbercount},
    {"pcbcount", &ServiceData::pcbcount},
    {"allow", &ServiceData::allow},
    {"adtranstime", &ServiceData::adtranstime},
    {"padstranstime", &ServiceData::padstranstime},
    {"proteltranstime", &ServiceData::proteltranstime},
    {"allegrotranstime", &ServiceData::allegrotranstime},
    {"orderurl", &ServiceData::orderurl},
    {"target", &ServiceData::target},
    {"pcburl", &ServiceData::pcburl},
    {"syncurl", &ServiceData::syncurl},
    {"remainlogingcnt", &ServiceData::remainlogingcnt},
    {"remainlocktime", &ServiceData::remainlocktime},
    {"firstlogin", &ServiceData::firstlogin},
    {"usernum", &ServiceData::usernum},
    {"username", &ServiceData::username},
    {"customer", &ServiceData::customer},
    {"qq", &ServiceData::qq},
    {"technical", &ServiceData::technical},
    {"wx", &ServiceData::wx},
    {"dburl", &ServiceData::dburl},
};

// The members of which at least one must be set for the data record to be
// written at all; the others are not looked at.
std::string ServiceData::*const kDataDeciders[] = {
    &ServiceData::severtime,      &ServiceData::token,           &ServiceData::gerbercount,
    &ServiceData::pcbcount,       &ServiceData::allow,           &ServiceData::adtranstime,
    &ServiceData::padstranstime,  &ServiceData::proteltranstime, &ServiceData::orderurl,
    &ServiceData::valuationinfo,  &ServiceData::pcburl,          &ServiceData::remainlogingcnt,
    &ServiceData::remainlocktime,
};

// N is deduced from the table, so added rows are picked up by themselves. Each listed member is
// assigned, which means that a default from Reset, such as "0" in firstlogin, does not outlast
// this call.
template <typename Record, std::size_t N>
void ReadTexts(Record& record, const TextField<Record> (&fields)[N], const Json::Value& object) {
    for (const auto& field : fields) record.*field.member = TextMember(object, field.name);
}

template <typename Record, std::size_t N>
void WriteTexts(const Record& record, const TextField<Record> (&fields)[N], Json::Value& object) {
    for (const auto& field : fields) SetTextMember(object, field.name, record.*field.member);
}

}  // namespace

Json::Value ServiceTipInfo::ToValue() const {
    Json::Value value(Json::objectValue);
    SetTextMember(value, "appver", appver);
    SetTextMember(value, "status", status);
    if (!contents.empty()) {
        // The assignment yields a reference to the stored member, so the lines are appended inside
        // value and not to a copy.
        Json::Value& list = value["contents"] = Json::Value(Json::arrayValue);
        for (const std::string& line : contents) list.append(AnsiToUtf8(line));
    }
    // With no member set the result is null instead of an empty object; ServiceData then writes
    // "tipinfo" as null.
    return value.empty() ? Json::Value() : value;
}

int ServiceTipInfo::FromValue(const Json::Value& value) {
    // The list is filled by appending, so old lines have to go first. If "contents" is missing or
    // not an array, the list stays empty.
    contents.clear();
    appver = TextMember(value, "appver");
    status = TextMember(value, "status");
    const Json::Value* list = ServiceJsonMember(value, "contents");
    if (list && list->isArray()) {
        // Elements that are not strings follow the text-member rule too, so
        // the list keeps one line per element.
        for (const Json::Value& line : *list) contents.push_back(TextOfValue(line));
    }
    return 0;
}

// This clears the members named here and no others: orderurl and pushdata, for example, keep their
// values. The "0" in firstlogin does not make ToJson write the record, because firstlogin is not
// among the deciders.
void ServiceData::Reset() {
    severtime.clear();
    token.clear();
    gerbercount.clear();
    pcbcount.clear();
    allow.clear();
    remainlogingcnt.clear();
    remainlocktime.clear();
    firstlogin = "0";
    tipinfo = ServiceTipInfo();
}

std::string ServiceData::ToJson() const {
    bool anySet = false;
    // With just username set, no decider is filled and the result is empty text. With just token
    // set, the object is written, including a username if there is one.
    for (std::string ServiceData::*member : kDataDeciders) anySet = anySet || !(this->*member).empty();
    if (!anySet) return std::string();
    Json::Value object(Json::objectValue);
    WriteTexts(*this, kDataTexts, object);
    SetEmbeddedMember(object, "pushdata", pushdata);
    SetEmbeddedMember(object, "valuationinfo", valuationinfo);
    object["tipinfo"] = tipinfo.ToValue();
    return ServiceJsonWrite(object);
}

int ServiceData::FromJson(const std::string& text) {
    Reset();
    Json::Value root;
    // On -1 the caller finds the record as Reset left it, not half filled.
    if (!ServiceJsonRead(text, root)) return -1;
    return FromValue(root);
}

int ServiceData::FromValue(const Json::Value& value) {
    // Needed for callers that come here directly, as ServiceBody does with a data object; after
    // FromJson it merely repeats the reset.
    Reset();
    ReadTexts(*this, kDataTexts, value);
    ReadEmbeddedMember(value, "pushdata", pushdata);
    ReadEmbeddedMember(value, "valuationinfo", valuationinfo);
    const Json::Value* resultValue = ServiceJsonMember(value, "result");
    // An object is kept as JSON text, not as members. For any other type result is not assigned,
    // and ToJson does not write it back.
    if (resultValue && resultValue->isObject()) result = ServiceJsonWrite(*resultValue);
    const Json::Value* tip = ServiceJsonMember(value, "tipinfo");
    // A null, which ToJson writes for an empty tip, is skipped here, and the tip stays as Reset
    // made it.
    if (tip && tip->isObject()) tipinfo.FromValue(*tip);
    return 0;
}

void ServiceBody::Reset() {
    // A list of pointers, so one loop clears them all. Members that are not in it, such as
    // loginmode, areacode and orderinfo, keep their values.
    for (std::string* member : {&userid, &password,  &mac,       &appver,      &type,     &salesman, &backurl,
                                &token,  &transtype, &transTool, &md5,         &check,    &fileurl,  &gerberurl,
                                &bomurl, &coordurl,  &level,     &gerbercount, &pcbcount, &code,     &msg})
        member->clear();
    // These three start as "-1" and not as empty text, so they are set apart from the loop above.
    gerberresult = "-1";
    bomresult = "-1";
    coordresult = "-1";
    data.Reset();
}

std::string ServiceBody::ToJson() const {
    Json::Value object(Json::objectValue);
    WriteTexts(*this, kBodyTexts, object);
    // The table has already handled backurl; this assignment makes sure the member is present even
    // when backurl is empty.
    object["backurl"] = AnsiToUtf8(backurl);
    SetEmbeddedMember(object, "orderinfo", orderinfo);
    // The record goes in as a JSON text, not as a nested object. That text is empty when none of
    // the record's deciders is set.
    SetEmbeddedMember(object, "data", data.ToJson());
    return ServiceJsonWrite(object);
}

int ServiceBody::FromJson(const std::string& text) {
    Reset();
    Json::Value root;
    // The reset has already run, so after -1 the three result members read "-1" and the data
    // record is reset too.
    if (!ServiceJsonRead(text, root)) return -1;
    ReadTexts(*this, kBodyTexts, root);
    ReadEmbeddedMember(root, "orderinfo", orderinfo);
    const Json::Value* dataValue = ServiceJsonMember(root, "data");
    // Both forms of "data" are accepted: a string holding JSON, as ToJson produces, and a plain
    // object. Any other type leaves the record reset.
    if (dataValue && dataValue->isString())
        data.FromJson(dataValue->asString());
    else if (dataValue && dataValue->isObject())
        data.FromValue(*dataValue);
    // The 0 speaks for the outer text alone; a "data" string that does not parse leaves its record
    // reset without changing this result.
    return 0;
}

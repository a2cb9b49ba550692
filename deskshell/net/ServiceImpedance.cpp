/*
 * Turns the impedance form into a signed, flat JSON request and reads the reply's JSON into texts.
 * FromImpedanceRequest has to run before ToJson, because until then the number members are empty
 * strings. One table of members drives both steps, so the values that are converted are the ones
 * written. ToJson signs the finished object with ImpedanceSignature, which takes its key from
 * ServiceState.
 */
#include "deskshell/net/ServiceImpedance.h"

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ServiceText.h"

namespace {

// Ties a JSON name to the same number's text in the wire record and its double in the form, so a
// loop can handle them all alike.
struct NumberField {
    const char* name;
    std::string ServiceImpedanceRequest::*wire;
    double ImpedanceRequest::*form;
};

// The JSON name is the member's own name turned into a string, so renaming a member also changes
// the message and its place in the signed text.
#define PELLORA_IMPEDANCE_FIELD(name) \
    { #name, &ServiceImpedanceRequest::name, &ImpedanceRequest::name }

const NumberField kNumberFields[] = {
    PELLORA_IMPEDANCE_FIELD(CEr), PELLORA_IMPEDANCE_FIELD(C1),  PELLORA_IMPEDANCE_FIELD(C2),
    PELLORA_IMPEDANCE_FIELD(C3),  PELLORA_IMPEDANCE_FIELD(T1),  PELLORA_IMPEDANCE_FIELD(W1),
    PELLORA_IMPEDANCE_FIELD(W2),  PELLORA_IMPEDANCE_FIELD(S1),  PELLORA_IMPEDANCE_FIELD(D1),
    PELLORA_IMPEDANCE_FIELD(H1),  PELLORA_IMPEDANCE_FIELD(Er1), PELLORA_IMPEDANCE_FIELD(H2),
    PELLORA_IMPEDANCE_FIELD(Er2), PELLORA_IMPEDANCE_FIELD(H3),  PELLORA_IMPEDANCE_FIELD(Er3),
    PELLORA_IMPEDANCE_FIELD(H4),  PELLORA_IMPEDANCE_FIELD(Er4), PELLORA_IMPEDANCE_FIELD(impedance),
};

#undef PELLORA_IMPEDANCE_FIELD

// A member's value as the signature digests it.
std::string SignedText(const Json::Value& value) {
    // Strings are digested without JSON quotes or escapes. Null, booleans, arrays and objects give
    // empty text, yet their name still enters the digest as "name=&".
    switch (value.type()) {
        case Json::intValue:
            return std::to_string(value.asInt64());
        case Json::uintValue:
            return std::to_string(value.asUInt64());
        case Json::realValue:
            return FixedToText(value.asDouble(), 6);
        case Json::stringValue:
            return value.asString();
        default:
            return std::string();
    }
}

}  // namespace

// Numbers are fixed as text here, so 0.1 is both sent and signed as "0.1000"; version keeps its
// default.
void ServiceImpedanceRequest::FromImpedanceRequest(const ImpedanceRequest& request) {
    calcutype = request.calcutype;
    incerse = request.incerse;
    for (const NumberField& field : kNumberFields) this->*field.wire = FixedToText(request.*field.form, 4);
    unionuser = QStringToAnsi(request.unionuser);
}

// An object with b = "x" and a = 1 is digested as "a=1&b=x&key=" plus the constant; a value that
// is not an object leaves just the key part.
std::string ImpedanceSignature(const Json::Value& request) {
    std::string text;
    if (request.isObject()) {
        // getMemberNames lists the names in the object's own order, which is
        // ascending byte order.
        for (const std::string& name : request.getMemberNames()) {
            if (name == "sign") continue;
            text += name + "=" + SignedText(request[name]) + "&";
        }
    }
    text += "key=" + ServiceState::Instance().ImpedanceSignKey();
    return StringMd5Hex(text);
}

std::string ServiceImpedanceRequest::ToJson() const {
    Json::Value object(Json::objectValue);
    object["calcutype"] = calcutype;
    object["incerse"] = incerse;
    for (const NumberField& field : kNumberFields) object[field.name] = this->*field.wire;
    object["unionuser"] = unionuser;
    object["version"] = version;
    // The signature has to come last: a member added after it would be sent but not covered by it.
    object["sign"] = ImpedanceSignature(object);
    return ServiceJsonWrite(object) + "\n";
}

// Nothing is cleared first, so each reply needs a fresh record; a reused one would keep old texts
// and go on growing its list.
bool ServiceImpedanceReply::FromJson(const std::string& text) {
    Json::Value root;
    if (!ServiceJsonRead(text, root)) return false;
    const Json::Value* statusValue = ServiceJsonMember(root, "status");
    if (statusValue && statusValue->isString()) status = statusValue->asString();
    const Json::Value* msgValue = ServiceJsonMember(root, "msg");
    if (msgValue && msgValue->isString()) msg = Utf8ToAnsi(msgValue->asString());
    const Json::Value* data = ServiceJsonMember(root, "data");
    const Json::Value* value = data ? ServiceJsonMember(*data, "impedance") : nullptr;
    if (value && value->isString()) impedance = value->asString();
    const Json::Value* list = data ? ServiceJsonMember(*data, "incersevalue") : nullptr;
    if (list && list->isArray()) {
        // One entry is added per element, so positions match the reply: ["50.1", 49.5, null]
        // becomes "50.1", "49.5" and an empty text.
        for (const Json::Value& element : *list)
            incersevalue.push_back(element.isString()    ? element.asString()
                                   : element.isNumeric() ? ServiceJsonWrite(element)
                                                         : std::string());
    }
    return true;
}

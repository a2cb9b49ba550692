/*
 * Converts orders from the Qt form to wire JSON, and valuations from wire JSON to the Qt result.
 * Two tables link each JSON name to its members, and the methods are loops over them. An order
 * passes through FromOrderInfoData and then ToJson, and its text is embedded in a request as a
 * string. A valuation takes the opposite path through FromJson and ToOrderValuationResult.
 * Enciphering the order's password takes the service key from ServiceState.
 */
#include "deskshell/net/ServiceOrder.h"

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ServiceText.h"

namespace {

// An order member: its JSON name, the wire member and the order form's text
// (none for the PCB file members, which the form does not give).
struct OrderField {
    const char* name;
    std::string ServiceOrderInfo::*wire;
    QString OrderInfoData::*form;
};

// Works only for a member that has the same name in both records and in the JSON. Row order does
// not affect the message, since the writer sorts members by name.
#define PELLORA_ORDER_FIELD(name) \
    { #name, &ServiceOrderInfo::name, &OrderInfoData::name }

const OrderField kOrderFields[] = {
    PELLORA_ORDER_FIELD(union_user),
    PELLORA_ORDER_FIELD(union_pwd),
    PELLORA_ORDER_FIELD(union_id),
    PELLORA_ORDER_FIELD(union_type),
    PELLORA_ORDER_FIELD(bwidth),
    PELLORA_ORDER_FIELD(blength),
    PELLORA_ORDER_FIELD(bcount),
    PELLORA_ORDER_FIELD(bheight),
    PELLORA_ORDER_FIELD(blayer),
    PELLORA_ORDER_FIELD(lineweight),
    PELLORA_ORDER_FIELD(pbnum),
    PELLORA_ORDER_FIELD(testpoint),
    PELLORA_ORDER_FIELD(color),
    PELLORA_ORDER_FIELD(charcolor),
    PELLORA_ORDER_FIELD(spray),
    PELLORA_ORDER_FIELD(cover),
    PELLORA_ORDER_FIELD(copper),
    PELLORA_ORDER_FIELD(test),
    PELLORA_ORDER_FIELD(deltime),
    PELLORA_ORDER_FIELD(vias),
    PELLORA_ORDER_FIELD(bankong),
    PELLORA_ORDER_FIELD(impendance),
    PELLORA_ORDER_FIELD(bga),
    PELLORA_ORDER_FIELD(blind),
    PELLORA_ORDER_FIELD(address),
    PELLORA_ORDER_FIELD(express),
    PELLORA_ORDER_FIELD(invoice_type),
    PELLORA_ORDER_FIELD(insidecopper),
    PELLORA_ORDER_FIELD(board_tg),
    PELLORA_ORDER_FIELD(zknum),
    PELLORA_ORDER_FIELD(cjh),
    {"pcb_file_path", &ServiceOrderInfo::pcb_file_path, nullptr},
    {"pcb_file_name", &ServiceOrderInfo::pcb_file_name, nullptr},
    PELLORA_ORDER_FIELD(cjarea),
    PELLORA_ORDER_FIELD(units),
    PELLORA_ORDER_FIELD(layoutx),
    PELLORA_ORDER_FIELD(layouty),
    PELLORA_ORDER_FIELD(redirect),
    PELLORA_ORDER_FIELD(tid),
    PELLORA_ORDER_FIELD(note),
};

#undef PELLORA_ORDER_FIELD

// Every row has a result member, unlike the order table, so the loops need no null test.
struct ValuationField {
    const char* name;
    std::string ServiceValuationInfo::*wire;
    QString OrderValuationResult::*result;
};

#define PELLORA_VALUATION_FIELD(name) \
    { #name, &ServiceValuationInfo::name, &OrderValuationResult::name }

// A new fee needs a member in both records and a row here; without the row it would be dropped
// silently.
const ValuationField kValuationFields[] = {
    PELLORA_VALUATION_FIELD(testfee),
    PELLORA_VALUATION_FIELD(plate),
    PELLORA_VALUATION_FIELD(gch),
    PELLORA_VALUATION_FIELD(clc),
    PELLORA_VALUATION_FIELD(bgafee),
    PELLORA_VALUATION_FIELD(pin),
    PELLORA_VALUATION_FIELD(copperfee),
    PELLORA_VALUATION_FIELD(colorfee),
    PELLORA_VALUATION_FIELD(sprayfee),
    PELLORA_VALUATION_FIELD(extraurgentfee),
    PELLORA_VALUATION_FIELD(viasfee),
    PELLORA_VALUATION_FIELD(bankongfee),
    PELLORA_VALUATION_FIELD(cjfee),
    PELLORA_VALUATION_FIELD(invoicefee),
    PELLORA_VALUATION_FIELD(expressage),
    PELLORA_VALUATION_FIELD(zkfee),
    PELLORA_VALUATION_FIELD(cutfee),
    PELLORA_VALUATION_FIELD(luocao),
    PELLORA_VALUATION_FIELD(luocheng),
    PELLORA_VALUATION_FIELD(total),
    PELLORA_VALUATION_FIELD(weight),
    PELLORA_VALUATION_FIELD(discount),
    PELLORA_VALUATION_FIELD(m),
    PELLORA_VALUATION_FIELD(order_style),
    PELLORA_VALUATION_FIELD(shipdate),
    PELLORA_VALUATION_FIELD(deltime),
    PELLORA_VALUATION_FIELD(discount_amount),
};

#undef PELLORA_VALUATION_FIELD

}  // namespace

// The form wins even where it is empty: an empty lineweight replaces the default "6", and ToJson
// then leaves the member out. Defaults survive only in a record not filled here, such as the one
// in the login request.
void ServiceOrderInfo::FromOrderInfoData(const OrderInfoData& order) {
    for (const OrderField& field : kOrderFields)
        this->*field.wire = field.form ? QStringToAnsi(order.*field.form) : std::string();
    // The loop has just stored the plain password, so it is enciphered once, in place. A second
    // call starts from the form's plain text again and does not encipher twice.
    if (!union_pwd.empty()) union_pwd = AesEcbEncryptHex(union_pwd, ServiceState::Instance().ServiceKey());
}

std::string ServiceOrderInfo::ToJson() const {
    Json::Value object(Json::objectValue);
    for (const OrderField& field : kOrderFields) SetTextMember(object, field.name, this->*field.wire);
    return ServiceJsonWrite(object);
}

// On -1 the members keep their values; on 0 each is replaced, a missing one by empty text. The
// number 12.5 becomes "12.50", 12 becomes "12", and the string "12.5" stays as sent.
int ServiceValuationInfo::FromJson(const std::string& text) {
    Json::Value root;
    if (!ServiceJsonRead(text, root)) return -1;
    for (const ValuationField& field : kValuationFields) this->*field.wire = NumberMember(root, field.name);
    return 0;
}

// Overwrites every member of result, also with empty texts, so no price of an earlier valuation
// remains.
void ServiceValuationInfo::ToOrderValuationResult(OrderValuationResult& result) const {
    for (const ValuationField& field : kValuationFields) result.*field.result = AnsiStringToQString(this->*field.wire);
}

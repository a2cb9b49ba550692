// The readers of what the online or local service answers, as the desk
// shell's client takes each answer: the signed envelope of a dispatch reply
// (login, conversion, results, orders) with its body, data record, tip and
// the valuation it may embed; the body of an upload reply; the reply of an
// impedance calculation. Every reader sees the same bytes.
#include <string>

#include "deskshell/net/ServiceBody.h"
#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/ServiceImpedance.h"
#include "deskshell/net/ServiceOrder.h"
#include "deskshell/net/ServiceRecords.h"
#include "deskshell/net/ServiceText.h"
#include "fuzz/FuzzTarget.h"

namespace {

// An order valuation as the client reads it out of a reply's data record.
void ReadValuation(const std::string& text) {
    ServiceValuationInfo valuation;
    if (valuation.FromJson(text) != 0) return;
    OrderValuationResult result;
    valuation.ToOrderValuationResult(result);
}

}  // namespace

PELLORA_FUZZ_TARGET(service_replies) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    ServiceEnvelope envelope;
    if (envelope.FromJson(answer) == 0) {
        const ServiceBody& body = envelope.body;
        TextToInt(body.code);
        TextToInt(body.level);
        AnsiStringToQString(body.msg);
        ReadValuation(body.data.valuationinfo);
        // What the client keeps of a reply it writes again.
        body.ToJson();
    }
    ServiceBody upload;
    if (upload.FromJson(answer) == 0) upload.ToJson();
    ServiceImpedanceReply impedance;
    if (impedance.FromJson(answer)) {
        TextToDouble(impedance.impedance);
        for (const std::string& value : impedance.incersevalue) TextToDouble(value);
    }
    ReadValuation(answer);
    return 0;
}

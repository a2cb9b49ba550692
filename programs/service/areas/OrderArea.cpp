// Prices and orders over the dispatch service: the order valuation and the
// order placement (both "ValuationOrder"; the order record's union_type "1"
// places), "PushOrder" and "OrderQuery". Prices come from the price table
// of the data folder; orders are kept in the database and each order with
// design files gets its job for the job loader (OrderJobArea.cpp).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceText.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceSecrets.h"
#include "programs/service/ServiceStore.h"
#include "programs/service/ServiceWire.h"
#include "programs/service/areas/OrderAreaParts.h"
#include "programs/service/areas/OrderJobs.h"
#include "programs/service/areas/OrderStore.h"
#include "programs/service/areas/PriceTable.h"
#include "programs/service/areas/ServiceAreaList.h"

namespace {

using service_wire::CodeBody;
using service_wire::ReplyOf;

const char* const kPlacement = "1";
const char* const kPageLink = "2";

std::string Money(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

PriceRequest RequestOf(const Json::Value& order) {
    PriceRequest r;
    r.lengthCm = std::atof(TextMember(order, "blength").c_str());
    r.widthCm = std::atof(TextMember(order, "bwidth").c_str());
    r.quantity = TextToInt(TextMember(order, "bcount"));
    r.layers = TextToInt(TextMember(order, "blayer"));
    r.thickness = TextMember(order, "bheight");
    r.copper = TextMember(order, "copper");
    r.finish = TextMember(order, "spray");
    r.maskColour = TextMember(order, "color");
    r.silkColour = TextMember(order, "charcolor");
    r.viaDrill = TextMember(order, "vias");
    r.halfHoles = TextMember(order, "bankong") == "1";
    r.blindVias = TextMember(order, "blind") == "1";
    r.impedance = TextMember(order, "impendance") == "1";
    return r;
}

// A fee as the order panel lists it: "0" (not listed) for none.
std::string Fee(double value) { return value == 0.0 ? std::string("0") : Money(value); }

// The valuation record the desktop's valuation reader fills its reply from.
std::string ValuationText(const PriceQuote& q, int quantity) {
    Json::Value v(Json::objectValue);
    v["gch"] = Fee(q.engineering);
    v["clc"] = Fee(q.board);
    v["copperfee"] = Fee(q.copper);
    v["sprayfee"] = Fee(q.finish);
    v["colorfee"] = Fee(q.colour);
    v["viasfee"] = Fee(q.vias);
    v["bankongfee"] = Fee(q.halfHoles);
    v["testfee"] = Fee(q.test);
    for (const char* unused : {"plate", "bgafee", "pin", "extraurgentfee", "cjfee", "invoicefee", "expressage", "zkfee",
                               "cutfee", "luocao", "luocheng"})
        v[unused] = "0";
    v["total"] = Money(q.total);
    v["discount_amount"] = Fee(q.discount);
    v["discount"] = Fee(q.original > 0.0 ? q.discount * 100.0 / q.original : 0.0);
    v["weight"] = Money(q.weightKg);
    // The whole order's area in square centimetres.
    v["m"] = Money(q.areaSquareMetres * 10000.0);
    v["order_style"] = std::to_string(quantity) + " pcs";
    v["deltime"] = std::to_string(q.deliveryDays) + (q.deliveryDays == 1 ? " day" : " days");
    return ServiceJsonWrite(v);
}

// The reply envelope with a result object in its data (the body and its
// data travel as embedded JSON texts; the record writer has no result).
std::string WithResult(const std::string& reply, const Json::Value& result) {
    Json::Value root, body, data;
    if (!ServiceJsonRead(reply, root) || !ServiceJsonRead(TextMember(root, "body"), body)) return reply;
    if (!ServiceJsonRead(TextMember(body, "data"), data) || !data.isObject()) data = Json::Value(Json::objectValue);
    data["result"] = result;
    body["data"] = ServiceJsonWrite(data);
    root["body"] = ServiceJsonWrite(body);
    return ServiceJsonWrite(root);
}

// What every order request shares: the signed envelope of a logged-in
// account and its order record.
struct OrderRequest {
    std::int64_t account = 0;
    Json::Value order;
    std::string refusal;  // the reply when the request is refused
};

OrderRequest ReadOrderRequest(ServiceContext& context, const char* method, const std::string& argument) {
    OrderRequest request;
    ServiceEnvelope envelope;
    if (!service_wire::ReadRequest(argument, envelope) || !service_wire::SignatureHolds(envelope)) {
        request.refusal = service_wire::BadRequestReply();
        return request;
    }
    context.log.Request(method, argument);
    request.account = service_wire::AccountOfToken(context, envelope.body.token);
    if (request.account == 0) {
        request.refusal = ReplyOf(CodeBody(service_wire::kInvalidToken, service_wire::kInvalidTokenText));
        return request;
    }
    if (!ServiceJsonRead(envelope.body.orderinfo, request.order) || !request.order.isObject())
        request.refusal = ReplyOf(CodeBody(service_wire::kBadRequest, "the order record cannot be read"));
    return request;
}

class OrderDesk {
public:
    explicit OrderDesk(ServiceContext& context)
        : m_context(context), m_prices(context.config.dataDir + "/prices.json") {
        if (!m_prices.EnsureFile()) m_context.log.Line("the price table cannot be written; the defaults are used");
        if (!order_store::Prepare(context.store)) m_context.log.Line("the orders table cannot be made");
    }

    std::string Valuation(const std::string& argument) {
        const OrderRequest request = ReadOrderRequest(m_context, "ValuationOrder", argument);
        if (!request.refusal.empty()) return request.refusal;
        // A page link of the desktop (the BOM window's shop pages): the page
        // itself, which needs no login of its own here.
        if (TextMember(request.order, "union_type") == kPageLink) {
            ServiceBody body = CodeBody("0", "page");
            body.data.orderurl = TextMember(request.order, "redirect");
            return ReplyOf(body);
        }
        PriceQuote quote;
        std::string problem;
        if (!PriceOf(request.order, quote, problem)) return ReplyOf(CodeBody(service_wire::kBadRequest, problem));
        if (TextMember(request.order, "union_type") == kPlacement) return Place(request, quote);
        ServiceBody body = CodeBody("0", "valued");
        body.data.valuationinfo = ValuationText(quote, RequestOf(request.order).quantity);
        return ReplyOf(body);
    }

    // The order number of an order placed through PushOrder, -1 refused.
    std::string Push(const std::string& argument) {
        const OrderRequest request = ReadOrderRequest(m_context, "PushOrder", argument);
        PriceQuote quote;
        std::string problem;
        if (!request.refusal.empty() || !PriceOf(request.order, quote, problem)) return IntToText(-1);
        OrderRow row;
        if (!Store(request, quote, row, problem)) return IntToText(-1);
        PrepareJob(row);
        return IntToText(static_cast<int>(row.id));
    }

    // The order's record without its design files and job address: the
    // query carries no account to check them against.
    std::string Query(const std::string& argument) {
        m_context.log.Line("OrderQuery " + argument);
        OrderRow row;
        if (!order_store::Find(m_context.store, TextToInt(argument), row))
            return ReplyOf(CodeBody(service_wire::kBadRequest, "there is no order " + argument));
        Json::Value result(Json::objectValue);
        result["order"] = static_cast<Json::Int64>(row.id);
        result["created"] = static_cast<Json::Int64>(row.created);
        result["layers"] = row.layers;
        result["length_cm"] = row.lengthCm;
        result["width_cm"] = row.widthCm;
        result["quantity"] = row.quantity;
        result["price"] = row.price;
        result["original_price"] = row.originalPrice;
        result["delivery_days"] = row.deliveryDays;
        result["design_name"] = row.designName;
        result["job"] = row.jobState;
        Json::Value options;
        if (ServiceJsonRead(row.options, options)) result["options"] = options;
        return WithResult(ReplyOf(CodeBody("0", "order " + argument)), result);
    }

private:
    bool PriceOf(const Json::Value& order, PriceQuote& quote, std::string& problem) {
        std::string tableProblem;
        if (m_prices.Refresh(tableProblem)) m_context.log.Line(tableProblem);
        return m_prices.Quote(RequestOf(order), quote, problem);
    }

    // The stored upload that the order's PCB file address names, when it is
    // one of the account's own.
    bool DesignOf(const OrderRequest& request, OrderRow& row, std::string& problem) {
        const std::string address = TextMember(request.order, "pcb_file_path");
        if (address.empty()) return true;
        const std::string prefix = m_context.HttpBase() + "/files/";
        UploadRow upload;
        if (address.compare(0, prefix.size(), prefix) != 0 ||
            !m_context.store.FindUpload(address.substr(prefix.size()), upload) || upload.accountId != request.account) {
            problem = "the order's design files are not an upload of this account";
            return false;
        }
        row.designFile = upload.storedName;
        row.designName = TextMember(request.order, "pcb_file_name");
        return true;
    }

    bool Store(const OrderRequest& request, const PriceQuote& quote, OrderRow& row, std::string& problem) {
        if (!DesignOf(request, row, problem)) return false;
        Json::Value options = request.order;
        options.removeMember("union_pwd");
        const PriceRequest sizes = RequestOf(request.order);
        row.accountId = request.account;
        row.options = ServiceJsonWrite(options);
        row.layers = sizes.layers;
        row.lengthCm = sizes.lengthCm;
        row.widthCm = sizes.widthCm;
        row.quantity = sizes.quantity;
        row.price = Money(quote.total);
        row.originalPrice = Money(quote.original);
        row.deliveryDays = quote.deliveryDays;
        row.jobSign = service_secrets::NewToken().substr(0, 32);
        row.jobState = row.designFile.empty() ? "none" : "preparing";
        row.id = order_store::Add(m_context.store, row);
        if (row.id == 0) problem = "the order could not be stored";
        return row.id != 0;
    }

    // Prepares the order's job from its design files; false when it has none
    // or it failed (logged, and `problem` says why).
    bool PrepareJob(OrderRow& row, std::string* why = nullptr) {
        if (row.designFile.empty()) return false;
        std::vector<std::string> files;
        std::string problem;
        const double thickness = std::atof(TextMember(Options(row), "bheight").c_str());
        const bool ready = order_jobs::Prepare(m_context.config.dataDir, row.id,
                                               m_context.config.dataDir + "/files/" + row.designFile,
                                               thickness > 0.0 ? thickness : 1.6, files, problem);
        std::string list;
        for (const std::string& file : files) list += (list.empty() ? "" : "??") + file;
        row.jobState = ready ? "ready" : "failed";
        row.jobFiles = list;
        order_store::SetJob(m_context.store, row.id, row.jobState, list);
        m_context.log.Line("order " + std::to_string(static_cast<long long>(row.id)) + ": job " + row.jobState +
                           (ready ? "" : ": " + problem));
        if (why) *why = problem;
        return ready;
    }

    static Json::Value Options(const OrderRow& row) {
        Json::Value options;
        ServiceJsonRead(row.options, options);
        return options;
    }

    std::string Place(const OrderRequest& request, const PriceQuote& quote) {
        OrderRow row;
        std::string problem;
        if (!Store(request, quote, row, problem)) return ReplyOf(CodeBody(service_wire::kBadRequest, problem));
        const std::string number = std::to_string(static_cast<long long>(row.id));
        std::string message = "Order " + number + " is placed: " + row.price + ", delivery in " +
                              std::to_string(row.deliveryDays) + " days.";
        std::string why;
        ServiceBody body = CodeBody("0", message);
        if (PrepareJob(row, &why)) {
            // The job's address for the job loader, and the order's number.
            body.data.orderurl = m_context.HttpBase() + "/cam/queryResult?key=" + number + "&sign=" + row.jobSign;
            body.data.target = number;
        } else if (!row.designFile.empty()) {
            body.msg = message + " Its job could not be prepared: " + why + ".";
        }
        m_context.log.Line("order " + number + " placed by account " + std::to_string(static_cast<long long>(row.accountId)));
        return ReplyOf(body);
    }

    ServiceContext& m_context;
    PriceTable m_prices;
};

struct Unoffered {
    const char* method;
    const char* what;  // nullptr: a number method
};

const Unoffered kUnoffered[] = {
    {"ServiceQuery", "service queries"},
    {"PCBFileQuery", nullptr},
    {"FileAnalyze", nullptr},
};

}  // namespace

void RegisterOrderArea(ServiceRoutes& routes, ServiceContext& context) {
    // The desk lives as long as the process: the routes keep it.
    auto desk = std::make_shared<OrderDesk>(context);
    routes.Dispatch("ValuationOrder", [desk](const std::string& argument) { return desk->Valuation(argument); });
    routes.Dispatch("PushOrder", [desk](const std::string& argument) { return desk->Push(argument); });
    routes.Dispatch("OrderQuery", [desk](const std::string& argument) { return desk->Query(argument); });
    for (const Unoffered& entry : kUnoffered) {
        routes.Dispatch(entry.method, [&context, entry](const std::string& argument) {
            context.log.Request(entry.method, argument);
            if (!entry.what) return IntToText(-1);
            return ReplyOf(CodeBody(service_wire::kNotOffered, std::string(entry.what) + " is not available on this service"));
        });
    }
    RegisterOrderJobRoutes(routes, context);
    RegisterConversionRoutes(routes, context);
}

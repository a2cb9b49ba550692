// The facade's order and impedance operations: the user interface's records
// turned into the service's and back.
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/shell/ZrLog.h"

namespace {

// Factor between the form's millimetres and the service's unit: 0.2 mm is sent as 200, and 200
// comes back as 0.2.
constexpr double kServiceUnitsPerMm = 1000.0;

// Slots 2 to 31 of the form and the order record's members union_type to
// cjh, in the same order (color to cover follow testpoint in both).
void CopyOrderValues(const ZrNetOrderInfoData& f, OrderInfoData& o) {
    // Valuation and placement both take their board values from here, so a value added to the form
    // reaches the service only once it is copied here too.
    o.union_type = f.union_type;
    o.bwidth = f.bwidth;
    o.blength = f.blength;
    o.bcount = f.bcount;
    o.bheight = f.bheight;
    o.blayer = f.blayer;
    o.lineweight = f.lineweight;
    o.pbnum = f.pbnum;
    o.testpoint = f.testpoint;
    o.color = f.color;
    o.charcolor = f.charcolor;
    o.spray = f.spray;
    o.cover = f.cover;
    o.copper = f.copper;
    o.test = f.test;
    o.deltime = f.deltime;
    o.vias = f.vias;
    o.bankong = f.bankong;
    o.impendance = f.impendance;
    o.bga = f.bga;
    o.blind = f.blind;
    o.address = f.address;
    o.express = f.express;
    o.invoice_type = f.invoice_type;
    o.insidecopper = f.insidecopper;
    o.board_tg = f.board_tg;
    o.zknum = f.zknum;
    o.cjh = f.cjh;
    o.cjarea = f.cjarea;
    o.units = f.units;
    o.layoutx = f.layoutx;
    o.layouty = f.layouty;
}

}  // namespace

// Combines the account of the last login with the form. After a machine login the user is the MAC
// address and the password is empty.
OrderInfoData ZrNetConnect::OrderOf(const ZrNetOrderInfoData& form, bool placement) const {
    OrderInfoData order;
    order.union_user = m_userName;
    // The password is left out only for a placement in login mode 1; a valuation in the same mode
    // still carries it.
    order.union_pwd = placement && m_loginMode == 1 ? QString() : m_password;
    order.union_id = m_userId;
    CopyOrderValues(form, order);
    // Only an order placement carries the local PCB data and the page data.
    if (placement) {
        order.pcbLocalPath = form.pcb_file_path;
        order.redirect = form.redirect;
        order.tid = form.tid;
        order.note = form.note;
    }
    return order;
}

bool ZrNetConnect::ValuationRequestOf(const ZrNetOrderInfoData& form, OrderInfoData& order) const {
    // Once AppExit has begun, `order` is left as it was.
    if (m_closing.load()) return false;
    // The record is a complete request of its own, so SendValuation needs no member of the facade
    // and can run on another thread while a login changes them.
    order = OrderOf(form, false);
    return true;
}

int ZrNetConnect::SendValuation(const OrderInfoData& order, const ZrNetOrderInfoData& form,
                                ZrNetOrderValuationResult& result, QString& message) {
    OrderValuationResult valuation;
    const int code = zrDataTransManagement::GetInstance()->OrderValuation(order, valuation, message);
    if (code != 0) ZrLogInfo(QStringLiteral("GetOrderValuation: ") + message);
    // Assigns only the base part of `result`, and does so on failure too, so values of an earlier
    // valuation do not remain. The board count and surface code are then taken from the form, not
    // from the reply.
    static_cast<OrderValuationResult&>(result) = valuation;
    result.bcount = form.bcount;
    result.surfaceCode = form.surfaceCode;
    return code;
}

int ZrNetConnect::GetOrderValuation(const ZrNetOrderInfoData& form, ZrNetOrderValuationResult& result,
                                    QString& message) {
    OrderInfoData order;
    // On -1 neither `result` nor `message` has been touched.
    if (!ValuationRequestOf(form, order)) return -1;
    return SendValuation(order, form, result, message);
}

int ZrNetConnect::GetOrderMake(const ZrNetOrderInfoData& form, QString& address, QString& target, QString& message) {
    // Both conditions must hold; type "2" in another login mode is sent to the service like any
    // order. On this path `target` and `message` stay as the caller passed them.
    if (m_loginMode == 1 && form.union_type == QLatin1String("2")) {
        address = form.redirect;
        return 0;
    }
    const int code = zrDataTransManagement::GetInstance()->OrderMake(OrderOf(form, true), address, target, message);
    if (code != 0) ZrLogInfo(QStringLiteral("GetOrderMake: ") + message);
    return code;
}

// Builds the request for both directions. Lengths are scaled, so a W1 of 0.15 mm goes out as 150,
// while CEr, Er1, Er2 and the target impedance are sent unscaled.
ImpedanceRequest ZrNetConnect::ImpedanceOf(const ImpedanceCalcParameters& p, bool inverse) const {
    ImpedanceRequest r;
    r.calcutype = p.structureCode;
    // A forward calculation sends 0 here and as the impedance below, so an inverse target still
    // held in the parameters does not reach the service.
    r.incerse = inverse ? p.inverseTarget : 0;
    r.CEr = p.CEr;
    r.Er1 = p.Er1;
    r.Er2 = p.Er2;
    r.C1 = p.C1 * kServiceUnitsPerMm;
    r.C2 = p.C2 * kServiceUnitsPerMm;
    r.C3 = p.C3 * kServiceUnitsPerMm;
    r.T1 = p.T1 * kServiceUnitsPerMm;
    r.W1 = p.W1 * kServiceUnitsPerMm;
    r.W2 = p.W2 * kServiceUnitsPerMm;
    r.S1 = p.S1 * kServiceUnitsPerMm;
    r.D1 = p.D1 * kServiceUnitsPerMm;
    r.H1 = p.H1 * kServiceUnitsPerMm;
    r.H2 = p.H2 * kServiceUnitsPerMm;
    r.impedance = inverse ? p.target : 0;
    r.unionuser = m_userName;
    return r;
}

int ZrNetConnect::CalculationImpedance(const ImpedanceCalcParameters& parameters, const QString& url,
                                       QString& message, double& impedance) {
    ImpedanceRequest request = ImpedanceOf(parameters, false);
    ImpedanceResponse response;
    // Forward and inverse calculations have separate time limits in the client settings; the flag
    // picks the one for this direction.
    const int timeoutMs = ServiceClientSettings::Instance().ImpedanceTimeoutMs(false);
    const int code = zrDataTransManagement::GetInstance()->CalculationImpedance(request, url, response, timeoutMs);
    // Message and impedance are overwritten whatever the code is, so the caller has to check the
    // code before using the impedance.
    message = response.msg;
    impedance = response.impedance;
    return code;
}

int ZrNetConnect::CalculationImpedanceInverse(const ImpedanceCalcParameters& parameters, const QString& url,
                                              QString& message, QVector<double>& values) {
    ImpedanceRequest request = ImpedanceOf(parameters, true);
    ImpedanceResponse response;
    const int timeoutMs = ServiceClientSettings::Instance().ImpedanceTimeoutMs(true);
    const int code = zrDataTransManagement::GetInstance()->CalculationImpedance(request, url, response, timeoutMs);
    message = response.msg;
    // Adds to what `values` already holds; a caller that reuses the vector has to empty it first.
    // A reply of 150 and 200 appends 0.15 and 0.2.
    for (double v : response.incersevalue) values.append(v / kServiceUnitsPerMm);
    return code;
}

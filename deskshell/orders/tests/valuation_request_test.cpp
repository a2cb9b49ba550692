// The valuation form filled by the order dialog goes out through the
// network facade to the loopback dispatch service with the file's options.
#include <gtest/gtest.h>

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/tests/facade_test_support.h"
#include "deskshell/orders/ZrPCBParam.h"
#include "deskshell/orders/tests/order_test_support.h"

namespace {

class ValuationRequestTest : public FacadeFixture {
protected:
    // Returns the order data of the last ValuationOrder call the dispatch service received,
    // unpacked from its envelope. With no recorded call the envelope stays empty, since back() on
    // an empty list is undefined.
    Json::Value SentOrder() const {
        const std::vector<netkit::DispatchCall> calls = CallsOf("ValuationOrder");
        ServiceEnvelope request;
        if (!calls.empty()) request.FromJson(calls.back().argument);
        return JsonOf(request.body.orderinfo);
    }
};

}  // namespace

TEST_F(ValuationRequestTest, TheFileOptionsReachTheServiceRequest) {
    ASSERT_EQ(LogInUser(), 0);
    Json::Value body(Json::objectValue);
    body["code"] = "0";
    // valuationinfo is a text that holds JSON of its own, not a nested object.
    body["data"]["valuationinfo"] = R"({"total":"88.00"})";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));

    QTemporaryDir data;
    ZrWinMsg winMsg;
    winMsg.dataDir = data.path();
    ZrPCBParam dialog;
    dialog.SetWinMsg(&winMsg);
    // The dialog gets its data folder from winMsg, so the file has to be there before the panel
    // asks for the values.
    WriteFileBytes(data.path() + "/parameters.json",
                   R"({"Quantity":"150","PCB Thickness":"1.2","Solder Mask Color":4,"Silkscreen":9,
                       "Via Process":11,"Surface Finish":13,"ENIG Weight":18,
                       "Finished Copper Weight":{"Outer layer":"1oz","Inner layer":"2oz"}})");
    FakeValuationPanel panel;
    // A direct connection runs the slot inside the emit, so the dialog has written its options
    // into form by the time it is sent.
    QObject::connect(&panel, &FakeValuationPanel::UpdateValueParam, &dialog, &ZrPCBParam::UpdateValuationPara,
                     Qt::DirectConnection);
    ZrNetOrderInfoData form;
    form.layerCount = 6;
    form.blayer = "6";
    form.blength = "100";
    form.bwidth = "80";
    panel.Value(&form);

    ZrNetOrderValuationResult result;
    QString message;
    ASSERT_EQ(Net()->GetOrderValuation(form, result, message), 0) << message.toStdString();
    EXPECT_EQ(result.total, "88.00");
    // The reply carries only the total; 13 is the "Surface Finish" code from the file.
    EXPECT_EQ(result.surfaceCode, 13);
    const Json::Value order = SentOrder();
    // Codes from the file go out as words: 4 as "Yellow", 9 as "White", 11 as "Vias not covered",
    // 13 as "Lead free HASL". blayer and blength are those set in form above.
    const struct {
        const char* key;
        const char* sent;
    } fields[] = {{"bcount", "150"},
                  {"bheight", "1.2"},
                  {"color", "Yellow"},
                  {"charcolor", "White"},
                  {"spray", "Lead free HASL"},
                  {"cover", "Vias not covered"},
                  {"copper", "1"},
                  {"insidecopper", "1"},
                  {"cjh", "3"},
                  {"blayer", "6"},
                  {"blength", "100"}};
    for (const auto& f : fields) EXPECT_EQ(order[f.key].asString(), f.sent) << f.key;
}

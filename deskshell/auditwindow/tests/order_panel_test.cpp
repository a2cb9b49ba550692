// The order valuation and ordering of the result and order panel: the form
// filled from the table and the run, the request the loopback service
// receives, the reply shown, the pause that gathers edits and drops
// superseded replies, and the order placement with the page it opens.
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUrl>

#include "deskshell/audititems/ZrAuditHoleKinds.h"
#include "deskshell/auditwindow/tests/order_panel_fixture.h"
#include "deskshell/orders/OrderMessage.h"
#include "deskshell/shell/ZrDpi.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/shell/tests/url_catcher.h"
#include "deskshell/testsupport/EventWaits.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

// The helpers come in two kinds. Row and TypeLayers feed the panel as a run's results and a user's
// edits do, and AnswerOrder prepares the service's reply. Fill reads the form straight from the
// panel; tests of the request itself use WaitValuation and SentOrder instead.
class OrderPanel : public OrderPanelFixture {
protected:
    // Starts from a new form on each call, so a field the panel leaves alone shows its default and
    // not a value from an earlier fill.
    ZrNetOrderInfoData Fill() {
        ZrNetOrderInfoData form;
        panel->FillOrderInfo(&form);
        return form;
    }
    // The prefix carries either a mark before a measured number, such as ">", or the whole result
    // as text, such as "12" for the test points. In the second case the value stays at its default
    // of -1.
    void Row(const QString& key, const QString& prefix, float value = -1.0f) {
        panel->OnItemSolModify(Summary(key, 1, 1, false, prefix, value));
    }
    // The cell gets the text before OnTextChange is called, so the panel finds the same text in
    // the table and in the argument. Tests that just need the form set the cell and call Fill.
    void TypeLayers(const QString& text) {
        Table()->item(0, 1)->setText(text);
        panel->OnTextChange(0, text);
    }
    // A null url leaves "data" out of the reply altogether, as for a refused order; it does not
    // send an empty address.
    void AnswerOrder(const char* code, const char* url, const char* message) {
        Json::Value body(Json::objectValue);
        body["code"] = code;
        body["msg"] = message;
        if (url) body["data"]["orderurl"] = url;
        m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    }
};

// Collects the order messages instead of the modal box.
struct MessageSink {
    QStringList texts;
    zrorders::MessageSink previous;
    // The setter hands back the sink it replaces, which is kept for the destructor. The lambda
    // holds this object's address, so the object must stay in place and the sink must be removed
    // before the object goes.
    MessageSink() { previous = zrorders::SetOrderMessageSink([this](const QString& t) { texts << t; }); }
    ~MessageSink() { zrorders::SetOrderMessageSink(previous); }
};

// Captures the pages opened in the browser.
struct BrowserPages {
    UrlCatcher catcher;
    BrowserPages() {
        // Both web schemes are caught, so an http page opened by mistake would be recorded and
        // fail the comparison instead of starting a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    }
    // The destructor body runs before the members are destroyed, so the schemes are released while
    // their receiver still exists.
    ~BrowserPages() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
};

}  // namespace

TEST_F(OrderPanel, LayerCountsAndSizesOfTheForm) {
    // An empty cell counts as one layer, and odd counts above one go up to the next even number: 3
    // is sent as 4 and 5 as 6, while 1 stays 1.
    const struct {
        const char* typed;
        int sent;
    } layers[] = {{"", 1}, {"1", 1}, {"2", 2}, {"3", 4}, {"4", 4}, {"5", 6}};
    for (const auto& c : layers) {
        SCOPED_TRACE(c.typed);
        Table()->item(0, 1)->setText(c.typed);
        const ZrNetOrderInfoData form = Fill();
        EXPECT_EQ(form.layerCount, c.sent);
        EXPECT_EQ(form.blayer, QString::number(c.sent));
    }
    // No size has been set yet, so both lengths are sent as zero, with their two decimals.
    ZrNetOrderInfoData form = Fill();
    EXPECT_EQ(form.blength, "0.00");
    EXPECT_EQ(form.bwidth, "0.00");
    panel->SuspendValuation();
    // The first argument is the length. The form carries a tenth of each number with two decimals,
    // so 50 and 20 become 5.00 and 2.00.
    panel->SetSizeInfo(50, 20);
    form = Fill();
    EXPECT_EQ(form.blength, "5.00");
    EXPECT_EQ(form.bwidth, "2.00");
    EXPECT_EQ(form.units, "1");
    EXPECT_EQ(form.layoutx, "1");
    EXPECT_EQ(form.layouty, "1");
    EXPECT_EQ(form.pbnum, "1");
    // The order parameters' fields, filled by the order dialog.
    EXPECT_EQ(form.bcount, "10");
    EXPECT_EQ(form.bheight, "1.6");
    EXPECT_EQ(form.surfaceCode, 13);
    // The fixed texts and their defaults.
    EXPECT_EQ(form.address, "Mainland China");
    EXPECT_EQ(form.express, "SF");
    EXPECT_EQ(form.invoice_type, "No need");
    EXPECT_EQ(form.tid, "354");
    EXPECT_EQ(form.impendance, "0");
    EXPECT_EQ(form.testpoint, "0");
    EXPECT_EQ(form.cjarea, "0%");
    EXPECT_EQ(form.zknum, "0");
    EXPECT_EQ(form.bga, "0");
    // The same panel takes up the rewritten settings at its next fill. The service address is
    // written again because the file is replaced along with the two new keys.
    WriteIni(m_http.BaseUrl(), "delivery_region=Overseas\norder_tid=777\n");
    form = Fill();
    EXPECT_EQ(form.address, "Overseas");
    EXPECT_EQ(form.tid, "777");
}

TEST_F(OrderPanel, TrackAndHoleClassesFromTheResultRows) {
    doc->ws()->SetCurUnitMode(static_cast<ZRUnitType>(1));  // values in mm
    // The smaller of width and spacing decides, in mil: 0.127 mm is 5 mil and 0.15 mm about 5.9,
    // which gives class 5. The layer count sets a floor: 0.09 mm is about 3.54 mil and gives 3.5
    // on six layers, but 4 on two layers and 5 on one.
    const struct {
        const char* layers;
        // A ">" marks a lower bound instead of a measurement. With both values marked the class is
        // the default 6; with the width alone marked, the measured spacing of 0.11 mm, about 4.33
        // mil, gives class 4.
        const char* widthPrefix;
        float width;
        const char* spacingPrefix;
        float spacing;
        const char* cls;
    } tracks[] = {
        {"4", "", 0.127f, "", 0.15f, "5"},
        {"4", ">", 0.1f, ">", 0.1f, "6"},
        {"4", ">", 0.1f, "", 0.11f, "4"},
        {"6", "", 0.09f, "", 0.2f, "3.5"},
        {"2", "", 0.09f, "", 0.2f, "4"},
        {"1", "", 0.09f, "", 0.2f, "5"},
    };
    // The panel keeps its rows between cases, so each case sets the layers, the width and the
    // spacing again.
    for (const auto& c : tracks) {
        SCOPED_TRACE(testing::Message() << c.layers << " layers, " << c.width << " / " << c.spacing);
        Table()->item(0, 1)->setText(c.layers);
        Row("MinLineWidth", c.widthPrefix, c.width);
        Row("MinLineSpace", c.spacingPrefix, c.spacing);
        EXPECT_EQ(Fill().lineweight, c.cls);
    }
    // An item that was not analysed prices as the default class.
    panel->OnItemSolModify(Summary("MinLineWidth", 4, 0));
    panel->OnItemSolModify(Summary("MinLineSpace", 4, 0));
    // The last case left a single layer, which gave class 5. Four layers take that floor away, so
    // the 6 below comes from the two missing results.
    Table()->item(0, 1)->setText("4");
    EXPECT_EQ(Fill().lineweight, "6");

    // The board thickness limits the smallest class: a 0.16 hole is classed 0.15 on a 1.0 board
    // but 0.2 on a 1.6 board. Holes of 0.2 are classed alike on both.
    const struct {
        const char* thickness;
        float hole;
        const char* cls;
    } holes[] = {{"1.6", 0.2f, "0.2"}, {"1.0", 0.2f, "0.2"}, {"1.6", 0.16f, "0.2"}, {"1.0", 0.16f, "0.15"},
                 {"1.6", 0.3f, "0.3"}, {"1.0", 0.25f, "0.25"}};
    for (const auto& c : holes) {
        SCOPED_TRACE(testing::Message() << c.hole << " on " << c.thickness);
        // The thickness is written before the fill that reads it. The check of bheight below
        // proves that the case ran on the intended board.
        WriteParameters(c.thickness);
        Row("Aperture", "", c.hole);
        const ZrNetOrderInfoData form = Fill();
        EXPECT_EQ(form.bheight, c.thickness);
        EXPECT_EQ(form.vias, c.cls);
    }
    // A lower bound is classed by its number here: more than 0.3 gives 0.3.
    Row("Aperture", ">", 0.3f);
    EXPECT_EQ(Fill().vias, "0.3");
}

TEST_F(OrderPanel, RunValuesFillTheSpecialFields) {
    Row("TestPoint", "12");
    Row("GoldAreaRatio", "12.5%");
    Row("DrlDensity", "1200PCS;5.6");
    Row("PadWidth", "", 0.3f);
    // The hole number is the set count times the second analysis value, 3 * 100 = 300. The 1200 in
    // the density row does not enter it.
    panel->UpdateTotalSet(3);
    // The bga class follows the first value and lies below it: 0.3 gives 0.25, and 0.4 further
    // down gives 0.35 although the pad width row still says 0.3.
    panel->SetAnalysisValues(0.3, 100);
    ZrNetOrderInfoData form = Fill();
    EXPECT_EQ(form.testpoint, "12");
    EXPECT_EQ(form.cjarea, "12.5%");
    EXPECT_EQ(form.zknum, "300");
    EXPECT_EQ(form.bga, "0.25");
    // A set count of zero must not wipe out the hole number. It counts as one set, so 7 holes stay
    // 7.
    panel->UpdateTotalSet(0);
    panel->SetAnalysisValues(0.4, 7);
    form = Fill();
    EXPECT_EQ(form.zknum, "7");
    EXPECT_EQ(form.bga, "0.35");
    // SetAnalysisValues started a valuation; its reply is awaited before the item list is changed
    // below.
    ASSERT_TRUE(WaitValuation());

    // Half and blind holes come from the special-hole item of the run.
    EXPECT_EQ(form.bankong, "0");
    EXPECT_EQ(form.blind, "0");
    auto* special = new ZrAuditSpecialHole(nullptr);
    special->SetKey("SpecialHole");
    // The test keeps the pointer after adding the item, so the cases below change the states of
    // the same listed item in place.
    doc->view->AuditState()->items.push_back(special);
    // The first state stands for half holes and the second for blind ones. A state of 2 or 3 sets
    // the flag and 1 does not; the 2 in third place of the third case changes neither. An empty
    // list, from an item without results, gives 0 for both.
    const struct {
        std::vector<int> states;
        const char* half;
        const char* blind;
    } cases[] = {{{1, 1, 1, 1, 1}, "0", "0"}, {{2, 1, 1, 1, 1}, "1", "0"}, {{1, 3, 2, 1, 1}, "0", "1"},
                 {{3, 2, 1, 1, 1}, "1", "1"}, {{}, "0", "0"}};
    for (const auto& c : cases) {
        special->kindStates = c.states;
        form = Fill();
        EXPECT_EQ(form.bankong, c.half);
        EXPECT_EQ(form.blind, c.blind);
    }

    // The panel set information of the job's file record is the note.
    const unsigned id = doc->ws()->getFileId();
    ZrJobFileInfo info;
    info.path = "/boards/demo";
    // The record has to lie under the workspace's file id, because UpdateSetInfo writes its text
    // into the record of that id and the form reads the note back from there.
    ZrRecentlyFile::GetInstance()->StoreJobFileInfo(id, info);
    panel->UpdateSetInfo("2X3 panel");
    EXPECT_EQ(ZrRecentlyFile::GetInstance()->GetJobFileInfo(id).setInfo, "2X3 panel");
    EXPECT_EQ(Fill().note, "2X3 panel");
}

TEST_F(OrderPanel, EveryFormFieldReachesTheService) {
    // The login has two parts here: LogInUser supplies the name that is sent as union_user, and
    // the bridge's flag decides union_type. Clearing just the flag further down turns the type
    // from 3 to 0.
    ASSERT_EQ(LogInUser(), 0);
    Bridge()->login = true;
    Table()->item(0, 1)->setText("4");
    Row("TestPoint", "12");
    panel->SuspendValuation();
    panel->SetSizeInfo(50, 20);
    // Taken before the valuation starts, as the expected side of the comparison with what the
    // service received.
    const ZrNetOrderInfoData form = Fill();
    // This call starts the valuation. The values -1 and 0 stand for a run without a pad width or
    // holes, so bga and zknum are both expected as 0.
    panel->SetAnalysisValues(-1, 0);
    ASSERT_TRUE(WaitValuation());
    const Json::Value sent = SentOrder();
    // Values that depend on the order parameters are compared with the filled form; fixed ones are
    // spelled out, so a wrong default cannot match itself.
    const struct {
        const char* key;
        QString value;
    } fields[] = {
        {"union_type", "3"},       {"bwidth", form.bwidth},        {"blength", form.blength},
        {"bcount", form.bcount},   {"bheight", form.bheight},      {"blayer", "4"},
        {"lineweight", form.lineweight}, {"pbnum", "1"},           {"testpoint", "12"},
        {"color", form.color},     {"charcolor", form.charcolor},  {"spray", form.spray},
        {"cover", form.cover},     {"copper", form.copper},        {"test", ""},
        {"deltime", ""},           {"vias", form.vias},            {"bankong", "0"},
        {"impendance", "0"},       {"bga", "0"},                   {"blind", "0"},
        {"address", "Mainland China"}, {"express", "SF"},          {"invoice_type", "No need"},
        {"insidecopper", form.insidecopper}, {"board_tg", ""},     {"zknum", "0"},
        {"cjh", form.cjh},         {"cjarea", "0%"},               {"units", "1"},
        {"layoutx", "1"},          {"layouty", "1"},
    };
    for (const auto& f : fields) EXPECT_EQ(QString::fromStdString(sent[f.key].asString()), f.value) << f.key;
    // The loop compares the length with the form, so a mistake shared by both would pass there.
    // The literal catches it.
    EXPECT_EQ(sent["blength"].asString(), "5.00");
    EXPECT_EQ(sent["union_user"].asString(), "carol");
    // The password travels enciphered, never as typed.
    EXPECT_FALSE(sent["union_pwd"].asString().empty());
    EXPECT_NE(sent["union_pwd"].asString(), "pw");

    // Logged out, the valuation says so.
    Bridge()->login = false;
    // Asks for a new valuation from what the panel already holds, without an edit.
    panel->UpdateValueAll();
    ASSERT_TRUE(WaitValuation());
    EXPECT_EQ(SentOrder()["union_type"].asString(), "0");
}

TEST_F(OrderPanel, RepliesShowPriceDiscountAndBreakdown) {
    // A child widget counts as visible only when its window is shown, so the visibility checks
    // below need this.
    panel->show();
    AnswerPrice(R"({"total":"120","discount_amount":"5","gch":"40","clc":"10","copperfee":"8","sprayfee":"6",
                    "testfee":"5","viasfee":"4","colorfee":"3","plate":"0","m":"12345","weight":"0.42",
                    "deltime":"4 days"})");
    panel->SetAnalysisValues(-1, 0);
    ASSERT_TRUE(WaitValuation());
    const Ui_ZrAuditOP& ui = *panel->ui;
    EXPECT_EQ(ui.label_price->text(), "120");
    // The reply's area is divided by 10000 and shown with four decimals: 12345 becomes 1.2345.
    EXPECT_EQ(ui.label_area->text(), "Area: 1.2345square meter");
    // The quantity comes from the order parameters, since the reply has no such field.
    EXPECT_EQ(ui.label_cnt->text(), "Qty: 10");
    EXPECT_EQ(ui.label_weight->text(), "Weight: 0.42KG");
    EXPECT_EQ(ui.label_delivery->text(), "Delivery: 4 days");
    // The original price is the total plus the discount, 120 + 5 = 125.
    EXPECT_EQ(ui.original_price_label_5->text(), "125");
    EXPECT_EQ(ui.discount_amount_label->text(), "5");
    EXPECT_TRUE(ui.widget->isVisible());
    EXPECT_TRUE(ui.widget_discount->isVisible());
    // Seven charged fees (finish code 13 prices the finish) in four rows.
    ASSERT_EQ(ui.table_price->rowCount(), 4);
    EXPECT_EQ(ui.table_price->item(0, 0)->text(), "Project Cost");
    EXPECT_EQ(ui.table_price->item(0, 1)->text(), "$40");
    // A row holds two fees, each as a name and a price, so columns 2 and 3 belong to the second
    // one. Row 1, column 2 is therefore the fourth charged fee.
    EXPECT_EQ(ui.table_price->item(1, 2)->text(), "Wuqian Cost");
    EXPECT_EQ(ui.table_price->item(3, 0)->text(), "Color Cost");
    // Seven is odd, so the second half of the last row stays without items.
    EXPECT_EQ(ui.table_price->item(3, 2), nullptr);
    // The row height is cut to whole pixels before it is multiplied. At a factor of 1.25 a row is
    // 37 high and the table 148, not 150.
    EXPECT_EQ(ui.table_price->height(), 4 * static_cast<int>(30 * ZrDpiFactor()));
    EXPECT_EQ(ui.table_price->item(0, 0)->background().color(), QColor(223, 223, 223));
    // The reply is also kept in the audit state, apart from the labels.
    EXPECT_EQ(doc->view->AuditState()->valuation->total, "120");
    Screenshot(panel.get(), "order-panel-discount");

    // This reply names no fees at all. The project cost row still appears, at $0, and the zero
    // discount hides both discount widgets.
    AnswerPrice(R"({"total":"88.50","discount_amount":"0","m":"100"})");
    panel->UpdateValueAll();
    ASSERT_TRUE(WaitValuation());
    EXPECT_FALSE(ui.widget->isVisible());
    EXPECT_FALSE(ui.widget_discount->isVisible());
    ASSERT_EQ(ui.table_price->rowCount(), 1);
    EXPECT_EQ(ui.table_price->item(0, 0)->text(), "Project Cost");
    EXPECT_EQ(ui.table_price->item(0, 1)->text(), "$0");
    EXPECT_EQ(ui.label_area->text(), "Area: 0.0100square meter");
}

TEST_F(OrderPanel, AFailedValuationResetsThePriceAndTellsTheEditingUser) {
    panel->show();
    panel->SetAnalysisValues(-1, 0);
    ASSERT_TRUE(WaitValuation());
    // Makes sure a real price is on show first; otherwise the 0.00 below could be the state before
    // any reply.
    EXPECT_EQ(panel->ui->label_price->text(), "120");
    // A code other than 0 makes the reply a failure, and its message is what the panel keeps.
    AnswerError("17", "The board is too large");
    panel->SetAnalysisValues(-1, 0);
    ASSERT_TRUE(WaitValuation());
    EXPECT_EQ(panel->ui->label_price->text(), "0.00");
    EXPECT_EQ(panel->ui->label_area->text(), "Area: 0.0000square meter");
    EXPECT_EQ(panel->ui->label_weight->text(), "Weight: 0.00KG");
    EXPECT_EQ(panel->ui->label_cnt->text(), "Qty: 0");
    EXPECT_EQ(panel->ValuationMessage(), "The board is too large");
    // A run's valuation keeps the message to itself; the user's edit shows it.
    EXPECT_EQ(VisibleBox("too large"), nullptr);
    // Row 1 is the board size. Going through OnTextChange is what makes this valuation count as
    // the user's own.
    Table()->item(1, 1)->setText("50X20mm");
    panel->OnTextChange(1, "50X20mm");
    ASSERT_TRUE(WaitValuation());
    QMessageBox* box = VisibleBox("too large");
    ASSERT_NE(box, nullptr);
    Screenshot(box, "order-panel-valuation-message");
    CloseBoxes();
}

TEST_F(OrderPanel, TheInternalSalesChannelSeesNoPrices) {
    panel->show();
    const platform::testing::TestTempDir program("salesman");
    Net()->SetProgramPath(program.QPath());
    WriteIni(m_http.BaseUrl(), "internal_channel=paneltst\n");
    // The salesman's name is not equal to the configured channel but contains it, and that is
    // enough for a match.
    WriteFileBytes(program.QPath(QStringLiteral("salesman.json")), R"({"salesman": "east-paneltst-2"})");
    Net()->LoadSettings();
    // The path is needed just while the settings load. Clearing it here lets the LoadSettings
    // further down run without the salesman's file, which brings the prices back.
    Net()->SetProgramPath(QString());
    panel->SetAnalysisValues(-1, 0);
    ASSERT_TRUE(WaitValuation());
    EXPECT_FALSE(panel->ui->table_price->isVisible());
    // The table is emptied as well as hidden, so no price stays behind in it.
    EXPECT_EQ(panel->ui->table_price->rowCount(), 0);
    EXPECT_FALSE(panel->ui->value_widget->isVisible());
    EXPECT_FALSE(panel->ui->widget_discount->isVisible());
    Net()->LoadSettings();
    panel->UpdateValueAll();
    ASSERT_TRUE(WaitValuation());
    EXPECT_TRUE(panel->ui->table_price->isVisible());
    EXPECT_TRUE(panel->ui->value_widget->isVisible());
}

TEST_F(OrderPanel, EditsWithinThePauseSendOneRequestAndLateRepliesAreDropped) {
    // A pause long enough that three typed edits fall within it on a loaded
    // machine too (typing one takes its own event passes).
    const int pause = 4 * ZrValuationSender::kDelayMs;
    panel->ValuationSender()->SetDelayMs(pause);
    // Valuations() counts from this mark, so earlier requests do not disturb the numbers below.
    MarkValuations();
    QElapsedTimer clock;
    // The clock starts before the first edit while the pause runs from the last one, so the
    // measured time cannot come out shorter than the pause itself.
    clock.start();
    for (const char* text : {"2", "4", "6"}) TypeLayers(text);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Valuations() == 1; }, eventwaits::kHangMs));
    // The pause is a coarse timer, which Qt may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), pause * 95 / 100);
    ASSERT_TRUE(WaitValuation());
    // Checked again after the reply, in case one of the earlier edits still sent a request of its
    // own.
    EXPECT_EQ(Valuations(), 1);
    EXPECT_EQ(SentOrder()["blayer"].asString(), "6");

    // A slow service: the first reply arrives after the second request was
    // sent and is dropped; only the latest is shown. The service holds the
    // first reply back long enough that the second request is sent before,
    // and answers the second at once (the request is sent when the panel
    // hands over the form, which it does just after it filled it).
    panel->ValuationSender()->SetDelayMs(10);
    m_dispatch.SetDelayMs(10000);
    // Counts the replies the panel accepts; a dropped one must not raise this signal.
    QSignalSpy finished(panel.get(), &ZrAuditOP::ValuationFinished);
    int filled = 0;
    // Serves as the connection's context. It is declared after the counter and so destroyed before
    // it, which ends the connection before the lambda could touch a dead variable.
    QObject counting;
    QObject::connect(panel.get(), &ZrAuditOP::UpdateValueParam, &counting, [&filled] { ++filled; });
    TypeLayers("8");
    // The first request must have reached the service before the next edit, or the pause would
    // gather both edits into one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Valuations() == 2; }, eventwaits::kHangMs));
    TypeLayers("10");
    ASSERT_TRUE(QTest::qWaitFor([&filled] { return filled == 2; }, eventwaits::kHangMs));
    m_dispatch.SetDelayMs(0);
    ASSERT_TRUE(WaitValuation());
    // One request from the first half and two from this one.
    EXPECT_EQ(Valuations(), 3);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(OrderPanel, OrdersOpenOnlyTheOrderSitesSecurePages) {
    WriteBasic(R"({"web_sites": {"pcb_order": "https://pcb.example"}})");
    MessageSink messages;
    BrowserPages pages;
    // Logged out: the shop's home page.
    Bridge()->login = false;
    panel->onOrderOkBtnclicked();
    EXPECT_EQ(pages.catcher.urls, (QList<QUrl>{QUrl("https://pcb.example")}));
    // The home page opens without any request to the service.
    EXPECT_EQ(Valuations(), 0);

    Bridge()->login = true;
    ASSERT_EQ(LogInUser(), 0);
    // A page opens when its scheme is https and its host equals the configured one, ignoring case.
    // A host that merely begins with the right name is refused, as are http and file addresses. A
    // refusal by the service shows the service's own message. Null means that nothing may open or
    // be shown.
    const struct {
        const char* code;
        const char* url;
        const char* message;
        const char* opened;
        const char* shown;
    } cases[] = {
        {"0", "https://pcb.example/order/55", "", "https://pcb.example/order/55", nullptr},
        {"0", "https://PCB.example/order/56", "", "https://PCB.example/order/56", nullptr},
        {"9", nullptr, "Out of stock", nullptr, "Out of stock"},
        {"0", "http://pcb.example/order/57", "", nullptr, "The order page cannot be opened."},
        {"0", "https://pcb.example.evil/order", "", nullptr, "The order page cannot be opened."},
        {"0", "file:///etc/passwd", "", nullptr, "The order page cannot be opened."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? c.url : c.message);
        // Both collectors add up over the loop, so they are emptied before each click.
        pages.catcher.urls.clear();
        messages.texts.clear();
        AnswerOrder(c.code, c.url, c.message);
        panel->onOrderOkBtnclicked();
        EXPECT_EQ(pages.catcher.urls, c.opened ? QList<QUrl>{QUrl(c.opened)} : QList<QUrl>{});
        EXPECT_EQ(messages.texts, c.shown ? QStringList{c.shown} : QStringList{});
        // Type 1 marks an order, where a valuation sends 3 or 0. It is checked for the refused
        // pages too, since the request goes out before the address is judged.
        EXPECT_EQ(SentOrder()["union_type"].asString(), "1");
    }
    // Without a job with layers the design's path text is cleared.
    Bridge()->pathText = "/boards/demo";
    panel->onOrderOkBtnclicked();
    EXPECT_EQ(Bridge()->pathText, "");
}

// The result table of the result and order panel: its rows after a clear,
// the item summaries, the unit switch, the user's input with its format
// message, the board size and layer count, and the navigation and picture
// commands.
#include <QLineEdit>
#include <QSignalSpy>

#include "boardkit/model/ZrContext.h"
#include "deskshell/auditwindow/tests/order_panel_fixture.h"
#include "deskshell/boardview/tests/board_view_rig.h"

namespace {

using ResultPanel = OrderPanelFixture;

}  // namespace

// Rows 0 and 1 describe the board itself; rows 2 to 22 hold the 21 audit items, which is why the
// row count is 23 and the loop below starts at 2.
TEST_F(ResultPanel, AClearedTableHasTheBoardRowsAndOneUnanalysedRowPerItem) {
    ASSERT_EQ(Table()->rowCount(), 23);
    EXPECT_EQ(Table()->columnCount(), 3);
    EXPECT_EQ(Cell(0, 0), "Layer Count");
    EXPECT_EQ(Table()->item(0, 1)->toolTip(), "Input example: 4");
    EXPECT_EQ(Cell(1, 0), "Size");
    EXPECT_EQ(Table()->item(1, 1)->toolTip(), "Input example: 50X20mm");
    ASSERT_NE(Button(1), nullptr);
    QSignalSpy sizeCheck(panel.get(), &ZrAuditOP::PCBSizeCal);
    Button(1)->click();
    ASSERT_EQ(sizeCheck.count(), 1);
    EXPECT_TRUE(sizeCheck.at(0).at(0).toBool());
    for (int row = 2; row < 23; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(row), "No analysis");
        ASSERT_NE(Button(row), nullptr);
        // The lower-case "check" marks a row without a summary; a summary replaces it with "Check"
        // or "View", so the comparison has to stay case-sensitive.
        EXPECT_EQ(Button(row)->text(), "check");
        EXPECT_EQ(Button(row)->styleSheet(), "background-color: white;");
    }
    // The names are the items' own display names.
    EXPECT_EQ(Cell(RowOf("MinLineSpace"), 0), QCoreApplication::translate("ZrAuditMinLineSpace", "Min Spacing"));
    EXPECT_EQ(Cell(RowOf("BreakageLine"), 0), QCoreApplication::translate("ZrAuditBreakageLine", "Electrical Signal"));
    // The board cells open for editing once a run's values arrived.
    EXPECT_FALSE(Table()->item(0, 1)->flags() & Qt::ItemIsEditable);
    // Even -1 and 0, which bring no usable values, open both board cells. The call also starts a
    // valuation, which is waited for before the table is cleared.
    panel->SetAnalysisValues(-1, 0);
    EXPECT_TRUE(Table()->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(Table()->item(1, 1)->flags() & Qt::ItemIsEditable);
    ASSERT_TRUE(WaitValuation());
    panel->ClearAllItem();
    EXPECT_FALSE(Table()->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(panel->GetRowValue("MinLineWidth"), "");
}

TEST_F(ResultPanel, SummariesColourTheirRowByState) {
    // States 3 and 2 ask for a check and colour the value like the button; states 1 and 4 offer a
    // view. An invalid QColor in the last column means that the value's colour is not checked.
    const struct {
        int state;
        const char* button;
        const char* style;
        QColor value;
    } cases[] = {
        {3, "Check", "background-color: red; color: white;", Qt::red},
        {2, "Check", "background-color: rgb(255, 165, 0); color: white;", QColor(255, 165, 0)},
        {1, "View", "background-color: green; color: white;", QColor()},
        {4, "View", "background-color: white; color: black;", QColor()},
    };
    const int row = RowOf("HoleToHole");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The same 0.25 mm goes in for every state: 0.25 / 0.0254 = 9.84 mil. State 4 shows "No
        // analysis" in spite of that value, so the state decides before the number does.
        panel->OnItemSolModify(Summary("HoleToHole", c.state, 0.25, true));
        EXPECT_EQ(Cell(row, 0), "HoleToHole name");
        EXPECT_EQ(Table()->item(row, 0)->toolTip(), "HoleToHole description");
        EXPECT_EQ(Cell(row), c.state == 4 ? QString("No analysis") : QString("9.84mil"));
        ASSERT_NE(Button(row), nullptr);
        EXPECT_EQ(Button(row)->text(), c.button);
        EXPECT_EQ(Button(row)->styleSheet(), c.style);
        if (c.value.isValid()) {
            EXPECT_EQ(Table()->item(row, 1)->foreground().color(), c.value);
        }
    }
    // The unanalysed text stays through a unit switch.
    panel->OnUnitChange(1);
    // The loop ended with state 4, so the row holds a value that could be converted; the switch
    // must not bring it out.
    EXPECT_EQ(Cell(row), "No analysis");
    panel->OnUnitChange(0);
    QSignalSpy opened(panel.get(), &ZrAuditOP::ShowAuditSolDlg);
    panel->ClickRowCheckButton(row);
    // The signal carries the display name of the summary, not the key "HoleToHole" that finds the
    // row.
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), "HoleToHole name");

    // Without a result the row keeps its button; an unknown item has no row.
    QPushButton* before = Button(row);
    // The value -1 stands for no result. Comparing the pointers shows that the button widget was
    // not replaced, which equal text alone would not prove.
    panel->OnItemSolModify(Summary("HoleToHole", 3, -1));
    EXPECT_EQ(Button(row), before);
    panel->OnItemSolModify(Summary("NoSuchItem", 3, 1.0));
    // "StandardsCheck" is treated like an unknown key: its summary neither adds a row nor
    // overwrites the name of an existing one.
    panel->OnItemSolModify(Summary("StandardsCheck", 3, 1.0));
    EXPECT_EQ(Table()->rowCount(), 23);
    for (int r = 0; r < Table()->rowCount(); ++r) {
        EXPECT_NE(Cell(r, 0), "NoSuchItem name");
        EXPECT_NE(Cell(r, 0), "StandardsCheck name");
    }
    // Rows are selected by display name here, while GetRowValue takes the item's key.
    panel->SelectItemRow("HoleToHole name");
    EXPECT_TRUE(Table()->item(row, 0)->isSelected());
    EXPECT_FALSE(Table()->item(row - 1, 0)->isSelected());
    // The layer count row yields a null rectangle, so a caller must test for it before pointing at
    // a button.
    EXPECT_TRUE(panel->GetCheckButtonRect(0).isNull());
    EXPECT_FALSE(panel->GetCheckButtonRect(row).isNull());
}

TEST_F(ResultPanel, ValuesFollowTheUnitButTypedValuesKeepTheirText) {
    const int width = RowOf("MinLineWidth");
    const int spacing = RowOf("MinLineSpace");
    const int test = RowOf("TestPoint");
    const int edge = RowOf("CopperToEdge");
    // Only this item is made editable. Its pattern wants a number directly followed by "mil" or
    // "mm", and its hint becomes the cell's tooltip.
    ZrAnalysisItemSol typed = Summary("MinLineWidth", 1, 0.2, true);
    typed.editable = true;
    typed.inputPattern = "^([0-9.]+)(mil|mm)";
    typed.inputHint = "Input example: 8mil Or 0.2mm";
    panel->OnItemSolModify(typed);
    panel->OnItemSolModify(Summary("MinLineSpace", 1, 0.2, true));
    // With the length flag off, the given text is shown as it stands: "12" and ">" get no unit and
    // no conversion.
    panel->OnItemSolModify(Summary("TestPoint", 1, 12, false, "12"));
    panel->OnItemSolModify(Summary("CopperToEdge", 2, 0, false, ">"));
    // 0.2 mm / 0.0254 = 7.874, cut to two decimals.
    EXPECT_EQ(Cell(width), "7.87mil");
    EXPECT_EQ(Cell(test), "12");
    EXPECT_EQ(Cell(edge), ">");
    EXPECT_EQ(Table()->item(width, 1)->toolTip(), "Input example: 8mil Or 0.2mm");
    EXPECT_TRUE(Table()->item(width, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(Table()->item(spacing, 1)->flags() & Qt::ItemIsEditable);

    panel->OnUnitChange(1);
    EXPECT_EQ(Cell(width), "0.20mm");
    EXPECT_EQ(Cell(spacing), "0.20mm");
    // Spacing holds the same 0.2 mm but is left untouched, so the switch back separates the two
    // cases: typed text stays "9mil", while the spacing is worked out again from its stored value
    // as 7.87mil.
    Table()->item(width, 1)->setText("9mil");
    panel->OnTextChange(width, "9mil");
    ASSERT_TRUE(WaitValuation());
    panel->OnUnitChange(0);
    EXPECT_EQ(Cell(width), "9mil");
    EXPECT_EQ(Cell(spacing), "7.87mil");
    EXPECT_EQ(panel->GetRowValue("MinLineWidth"), "9mil");
    // A board row's key gives an empty string just as an unknown key does, so an empty answer does
    // not tell whether the item exists.
    EXPECT_EQ(panel->GetRowValue("Layercnt"), "");
    EXPECT_EQ(panel->GetRowValue("NoSuchKey"), "");

    // A value that is not a length follows the design's unit.
    doc->ws()->SetCurUnitMode(ZR_UNIT_INCH);
    // The last argument supplies the number behind the ">" prefix: 0.1 mm / 0.0254 = 3.93701. This
    // path keeps six significant digits and puts a space before the unit, unlike the two decimals
    // of the length cells.
    panel->OnItemSolModify(Summary("PadWidth", 2, 0.1, false, ">", 0.1f));
    EXPECT_EQ(Cell(RowOf("PadWidth")), ">3.93701 mil");
}

TEST_F(ResultPanel, TypedSizesAndLayerCountsAreCheckedAgainstTheirPattern) {
    panel->SetAnalysisValues(-1, 0);
    ASSERT_TRUE(WaitValuation());
    MarkValuations();
    // A size needs a capital X, at most one decimal point per number and the unit "mm". A layer
    // count must be above zero, though a leading zero is accepted, as in "04".
    const struct {
        int row;
        const char* text;
        bool accepted;
    } cases[] = {
        {1, "50X20mm", true}, {1, "50x20mm", false}, {1, "1.2.3X4mm", false}, {1, "50X20", false},
        {0, "0", false},      {0, "04", true},       {0, "-2", false},        {0, "12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Read anew for each case, so that an accepted text must add exactly one valuation and a
        // rejected one none.
        const int before = Valuations();
        Table()->item(c.row, 1)->setText(c.text);
        panel->OnTextChange(c.row, c.text);
        // Rejected texts pass through here too, so the wait has to succeed when no valuation was
        // started.
        ASSERT_TRUE(WaitValuation());
        QMessageBox* box = VisibleBox("Wrong format !");
        if (c.accepted) {
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(Valuations(), before + 1);
        } else {
            ASSERT_NE(box, nullptr);
            const QString hint = c.row == 1 ? "Input example: 50X20mm" : "Input example: 4";
            EXPECT_EQ(box->text(), "\r\nWrong format !\r\n" + hint);
            EXPECT_EQ(Valuations(), before);
            CloseBoxes();
            // Closing the box opens the rejected cell's editor again (the
            // panel stays hidden here: offscreen, a shown editor would lose
            // the focus to nobody once the box has gone).
            QLineEdit* editor = nullptr;
            // The editor is not expected at once but polled for up to five seconds. It is
            // recognised by the rejected text, which must still be there for the user to correct.
            QTest::qWaitFor([&] {
                for (QLineEdit* e : Table()->viewport()->findChildren<QLineEdit*>())
                    if (e->text() == c.text) editor = e;
                return editor != nullptr;
            }, 5000);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(Table()->currentItem(), Table()->item(c.row, 1));
            // Escape drops the edit without committing it; Enter would hand in the rejected text
            // again.
            QTest::keyClick(editor, Qt::Key_Escape);
            QApplication::processEvents();
            // Qt's item views free a closed editor with deleteLater, and processEvents alone does
            // not carry that out here. Flushing it keeps an old editor out of the next case's
            // search.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    double w = 0;
    double h = 0;
    // The rejected texts left no trace: the size is still that of the first case, and the layer
    // count comes from the last accepted text, "12", which replaced "04".
    panel->GetSize(w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(panel->GetLayerCount(), 12);
}

TEST_F(ResultPanel, TheTextThePanelWroteItselfPassesSilently) {
    const int row = RowOf("CopperToEdge");
    ZrAnalysisItemSol sol = Summary("CopperToEdge", 2, 0.1, false, "", 0.1f);
    sol.editable = true;
    // The pattern allows no space before the unit, but the panel itself writes "0.1 mm" for this
    // item. That text would fail the check if the panel did not recognise it as its own.
    sol.inputPattern = "^([0-9.]+)(mil|mm)";
    sol.inputHint = "Input example: 8mil Or 0.2mm";
    doc->ws()->SetCurUnitMode(static_cast<ZRUnitType>(1));
    panel->OnItemSolModify(sol);
    ASSERT_EQ(Cell(row), "0.1 mm");
    MarkValuations();
    panel->OnTextChange(row, "0.1 mm");
    EXPECT_EQ(VisibleBox("Wrong format !"), nullptr);
    panel->OnTextChange(row, "wide");
    QMessageBox* box = VisibleBox("Wrong format !");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "\r\nWrong format !\r\nInput example: 8mil Or 0.2mm");
    CloseBoxes();
    panel->OnTextChange(row, "0.3mm");
    ASSERT_TRUE(WaitValuation());
    // One valuation for three calls: the panel's own text and the rejected "wide" sent nothing,
    // only "0.3mm" did.
    EXPECT_EQ(Valuations(), 1);
    EXPECT_EQ(VisibleBox("Wrong format !"), nullptr);
}

TEST_F(ResultPanel, BoardSizesAndLayerCountsFromTheWindow) {
    const auto style = [this] { return Button(1)->styleSheet(); };
    // Negative sizes are signals, not measures: -2 empties the cell and turns the button orange,
    // -1 empties it and removes the button's style.
    panel->SetSizeInfo(-2, -1);
    EXPECT_EQ(Cell(1), "");
    EXPECT_EQ(style(), "background-color: rgb(255, 165, 0); color: white;");
    panel->SetSizeInfo(-1, -1);
    EXPECT_EQ(Cell(1), "");
    EXPECT_EQ(style(), "");
    MarkValuations();
    panel->SetSizeInfo(50, 20, 2);
    EXPECT_EQ(Cell(1), "50.00X20.00mm");
    EXPECT_EQ(style(), "background-color: green; color: white;");
    // The size is also kept in the view's audit state, the place RestoreFromView reads when tabs
    // are switched.
    EXPECT_EQ(doc->view->AuditState()->boardWidth, 50);
    EXPECT_EQ(doc->view->AuditState()->boardHeight, 20);
    ASSERT_TRUE(WaitValuation());
    EXPECT_EQ(Valuations(), 1);
    // The third argument of SetSizeInfo reaches the order as the string "2".
    EXPECT_EQ(SentOrder()["units"].asString(), "2");

    // A run in progress holds the valuation back.
    panel->SuspendValuation();
    // While suspended, the cells still take the new values; only the valuation request is held
    // back.
    panel->SetLayerCount(4);
    panel->SetSizeInfo(60, 30);
    EXPECT_FALSE(panel->ValuationBusy());
    EXPECT_EQ(Cell(0), "4");
    panel->SetLayerCount(-1);
    EXPECT_EQ(Cell(0), "");
    // -1 means an unknown layer count: the cell is emptied and the getter returns the same -1.
    EXPECT_EQ(panel->GetLayerCount(), -1);

    // Without a current design nothing changes.
    doc->ws()->setWorkSpaceIsActive(false);
    panel->SetSizeInfo(10, 10);
    // The 10 by 10 was ignored, so the size set before the design went inactive remains.
    EXPECT_EQ(Cell(1), "60.00X30.00mm");
    doc->ws()->setWorkSpaceIsActive(true);

    // A tab switch shows what the view keeps.
    ZrViewAuditState* state = doc->view->AuditState();
    // Written straight into the state, past the panel's setters, so that only RestoreFromView can
    // bring these values into the cells and labels.
    state->layerCount = 6;
    state->boardWidth = 80.5;
    state->boardHeight = 40;
    state->valuation = std::make_shared<ZrNetOrderValuationResult>();
    state->valuation->total = "77";
    state->valuation->bcount = "5";
    panel->RestoreFromView();
    EXPECT_EQ(Cell(0), "6");
    EXPECT_EQ(Cell(1), "80.50X40.00mm");
    EXPECT_EQ(panel->ui->label_price->text(), "77");
    EXPECT_EQ(panel->ui->label_cnt->text(), "Qty: 5");
}

TEST(ResultPanelCommands, NavigationPansAndZoomsTheDesignInFront) {
    BoardViewRig rig(800, 300);
    rig.Show();
    ZrAuditOP panel;
    panel.winMsg = &rig.bridge;
    ZrContext* context = rig.ws()->GetActiveContext();
    ASSERT_NE(context, nullptr);
    // The expected shifts are counted in screen pixels, so the view must really have the rig's
    // width first.
    ASSERT_EQ(context->GetWindowWidth(), 800);
    const double pixel = context->GetPixelWidth();
    const BoundBox before = context->GetViewMatrix();
    panel.on_btn_left_clicked();
    // One step is 70 screen pixels, turned into board units by the pixel width; the step to the
    // right undoes it exactly.
    EXPECT_NEAR(context->GetViewMatrix().minx - before.minx, -70 * pixel, 1e-9);
    panel.on_btn_right_clicked();
    EXPECT_NEAR(context->GetViewMatrix().minx, before.minx, 1e-9);
    panel.on_btn_zoomOut_clicked();
    // Zooming out widens the visible range to 1.1 times its former width.
    EXPECT_NEAR(context->GetViewMatrix().maxx - context->GetViewMatrix().minx, (before.maxx - before.minx) * 1.1,
                1e-9);

    // The picture switch, recorded as usage operations 11 and 12.
    UsageRecords usage;
    QSignalSpy pictures(&rig.bridge, &ZrWinMsg::UpdateShowPic);
    panel.ClickActual();
    panel.ClickSimpic();
    // Two calls but one signal, with true: asking for the view that is already shown sends
    // nothing.
    ASSERT_EQ(pictures.count(), 1);
    EXPECT_TRUE(pictures.at(0).at(0).toBool());
    // The flag is set by hand so that the next click starts from the shown picture and has
    // something to switch off.
    context->SetShowImage(true);
    panel.on_btn_actual_clicked();
    ASSERT_EQ(pictures.count(), 2);
    EXPECT_FALSE(pictures.at(1).at(0).toBool());
    EXPECT_EQ(usage.ids, (std::vector<int>{11, 12}));

    // Nothing without the ready flag.
    rig.bridge.ready = false;
    // Taken after the flag is cleared, so that any pan or zoom the commands still made would show
    // as a difference.
    const BoundBox held = context->GetViewMatrix();
    panel.on_btn_left_clicked();
    panel.on_btn_zoomIn_clicked();
    panel.on_btn_simpic_clicked();
    QSignalSpy starts(&panel, &ZrAuditOP::ShowAuditPreDlg);
    panel.on_btn_dfm_clicked();
    EXPECT_EQ(starts.count(), 0);
    EXPECT_EQ(context->GetViewMatrix().minx, held.minx);
    EXPECT_EQ(pictures.count(), 2);
}

TEST_F(ResultPanel, Screenshot) {
    // The four summaries use states 1, 3, 2 and 4, so the picture shows every row style once.
    panel->OnItemSolModify(Summary("MinLineWidth", 1, 0.2, true));
    panel->OnItemSolModify(Summary("MinLineSpace", 3, 0.09, true));
    panel->OnItemSolModify(Summary("Aperture", 2, 0.2, true));
    panel->OnItemSolModify(Summary("TestPoint", 4, 0));
    panel->SetSizeInfo(68.58, 53.34);
    panel->SetLayerCount(2);
    ASSERT_TRUE(WaitValuation());
    panel->show();
    QApplication::processEvents();
    Screenshot(panel.get(), "result-panel");
}

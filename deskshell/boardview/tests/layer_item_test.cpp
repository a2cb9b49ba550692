// The layer panel's rows on a loaded board: their painted cells read from
// widget grabs, and the clicks that show, hide, choose and colour layers,
// with the board redraws they cause counted on an offscreen board window.
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QThread>

#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/boardview/tests/layer_fixture.h"
#include "deskshell/testsupport/EventWaits.h"

Q_DECLARE_METATYPE(ZrLayerref*)

using namespace layerfix;

namespace {

// One row bound to a layer of the rig's board, shown at its designed size.
struct Row {
    ZrLayerItem item;
    explicit Row(LayerRig& rig, ZrLayerref* ref) {
        item.winMsg = rig.bridge();
        item.SetLayerref(ref);
        item.SetNumber(1);
        item.resize(420, 20);
        item.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&item, eventwaits::kHangMs));
    }
    QImage Grab() { return item.grab().toImage(); }
};

void Hover(QWidget* w, bool enter) {
    if (enter) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
}

// Left, right and double clicks on every cell of the row and the cursor
// over its name, then the wait of a single click: until a single click's
// timer, had one been started, has fired.
void ClickEveryCell(Row& row) {
    for (QLabel* cell : {row.item.label_left, row.item.label_mid, row.item.label_right}) {
        QTest::mouseClick(cell, Qt::LeftButton);
        QTest::mousePress(cell, Qt::RightButton);
        QTest::mouseDClick(cell, Qt::LeftButton);
    }
    Hover(row.item.label_right, true);
    ASSERT_TRUE(eventwaits::ServeTimersDueWithin(ZrLayerItem::kSingleClickMs));
}

// Whether the closed eye (grey) shows in the affect cell beside its inner
// square.
bool AffectCellHasEye(const QImage& image, const QLabel* cell) {
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 19; ++x) {
            const int r = At(image, cell, x, y).red();
            if (r > 60 && r < 245) return true;
        }
    return false;
}

QColor LayerColour(const ZrLayerref* ref) {
    const std::uint32_t c = ref->GetLayer()->GetColor();
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

TEST(LayerItem, TheNameCellTakesTheTypeColourDarkerForANegativeSignalLayerAndWhenHovered) {
    LayerRig rig;
    ZrLayerref* top = rig.Layer("top.gtl");
    ZrLayer* layer = top->GetLayer();
    const struct {
        LayerType type;
        bool negative;
        int plain[3];
        int hovered[3];
    } cases[] = {
        {LAYER_SIGNAL, true, {153, 120, 47}, {137, 108, 42}},
        {LAYER_SIGNAL, false, {255, 200, 79}, {229, 180, 71}},
        {LAYER_SOLDER_MASK, true, {0, 163, 122}, {0, 146, 109}},
        {LAYER_DRILL, false, {155, 180, 190}, {139, 162, 171}},
    };
    Row row(rig, top);
    EXPECT_EQ(row.item.GetName(), QString::fromWCharArray(layer->GetName()));
    EXPECT_EQ(row.item.label_right->toolTip(), QString::fromWCharArray(layer->GetOldName()));
    EXPECT_EQ(row.item.label_num->text(), "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.negative ? " negative" : " positive"));
        layer->SetLayerType(c.type);
        layer->SetNegtive(c.negative);
        QLabel* name = row.item.label_right;
        const int x = name->width() - 60;
        EXPECT_RGB(At(row.Grab(), name, x, 10), c.plain[0], c.plain[1], c.plain[2]);
        Hover(name, true);
        EXPECT_RGB(At(row.Grab(), name, x, 10), c.hovered[0], c.hovered[1], c.hovered[2]);
        Hover(name, false);
        EXPECT_RGB(At(row.Grab(), name, x, 10), c.plain[0], c.plain[1], c.plain[2]);
    }
}

TEST(LayerItem, AHiddenLayerIsBlackWithTheClosedEyeAndAPressShowsItAndRedraws) {
    LayerRig rig;
    ZrLayerref* bot = rig.Layer("bot.gbl");
    rig.Roles(rig.Layer("top.gtl"), {});
    rig.doc.step()->SetShowLayerref(bot, false);
    Row row(rig, bot);
    QSignalSpy all(&row.item, &ZrLayerItem::UpdateAll);
    QLabel* cell = row.item.label_mid;
    QImage before = row.Grab();
    EXPECT_RGB(At(before, cell, 2, 2), 0, 0, 0);
    // The closed eye, grey, lies in the middle of the black cell.
    bool eye = false;
    for (int y = 4; y < 16; ++y)
        for (int x = 3; x < 17; ++x) eye = eye || At(before, cell, x, y).red() > 60;
    EXPECT_TRUE(eye);
    const std::size_t redraws = rig.Redraws();
    QTest::mousePress(cell, Qt::LeftButton);
    EXPECT_TRUE(bot->IsShow());
    EXPECT_EQ(rig.Redraws(), redraws + 1);
    EXPECT_EQ(all.count(), 1);
    const QColor colour = LayerColour(bot);
    EXPECT_RGB(At(row.Grab(), cell, 2, 2), colour.red(), colour.green(), colour.blue());
}

TEST(LayerItem, InWorkModeAPressOnAShownLayerMakesItTheWorkLayerWithoutARedraw) {
    LayerRig rig;
    ZrLayerref* top = rig.Layer("top.gtl");
    ZrLayerref* bot = rig.Layer("bot.gbl");
    rig.Roles(top, {});
    ASSERT_TRUE(bot->IsShow());
    rig.bridge()->layerClickMode = 1;
    Row row(rig, bot);
    QSignalSpy all(&row.item, &ZrLayerItem::UpdateAll);
    EXPECT_FALSE(AffectCellHasEye(row.Grab(), row.item.label_left));
    const std::size_t redraws = rig.Redraws();
    QTest::mousePress(row.item.label_mid, Qt::LeftButton);
    EXPECT_TRUE(bot->IsWorkLayer());
    EXPECT_FALSE(top->IsWorkLayer());
    EXPECT_TRUE(bot->IsSnapLayer());
    EXPECT_TRUE(bot->IsShow());
    EXPECT_EQ(rig.Redraws(), redraws);
    EXPECT_EQ(all.count(), 1);
    // The work layer's cells carry their marks: the affect cell its closed
    // eye (grey, not the white of the cell) and the name cell the snap mark.
    const QImage image = row.Grab();
    EXPECT_TRUE(AffectCellHasEye(image, row.item.label_left));
    QLabel* name = row.item.label_right;
    const int k = static_cast<int>(0.333 * name->height());
    EXPECT_RGB(At(image, name, name->width() - 2 * k + 1, name->height() - 2 * k + 1), 255, 255, 255);
}

TEST(LayerItem, NameClicksWithinTheClickTimeShowTheLayerAloneAndLaterOnesToggleIt) {
    LayerRig rig;
    ZrLayerref* top = rig.Layer("top.gtl");
    ZrLayerref* bot = rig.Layer("bot.gbl");
    rig.Roles(top, {});
    Row row(rig, bot);
    QSignalSpy dbl(&row.item, &ZrLayerItem::DBClick);
    QLabel* name = row.item.label_right;

    // Two clicks 150 ms apart: the second arrives as a double click before
    // the single-click timer runs. No events are handled in between, so
    // however long the pause really takes on a loaded machine, the timer
    // cannot run before the double click stops it.
    QTest::mouseClick(name, Qt::LeftButton);
    QThread::msleep(150);
    QTest::mouseDClick(name, Qt::LeftButton);
    QTest::mouseRelease(name, Qt::LeftButton);
    EXPECT_EQ(dbl.count(), 1);
    // Until the single click's timer, had it still run, has fired.
    ASSERT_TRUE(eventwaits::ServeTimersDueWithin(ZrLayerItem::kSingleClickMs));
    EXPECT_TRUE(bot->IsShow());
    for (ZrLayerref* l : rig.doc.step()->GetAllLayerref()) {
        if (l != bot) EXPECT_FALSE(l->IsShow()) << "a layer besides the double-clicked one is shown";
    }

    // Clicks further apart than the click time (each after the one before
    // acted): each toggles the layer.
    const std::size_t redraws = rig.Redraws();
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bot->IsShow(); }, eventwaits::kHangMs));
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->IsShow(); }, eventwaits::kHangMs));
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(rig.Redraws(), redraws + 2);
}

TEST(LayerItem, ASingleClickOnTheNameDropsTheSelectionOfALayerThatIsNotAffected) {
    for (bool affected : {false, true}) {
        SCOPED_TRACE(affected ? "affected" : "not affected");
        LayerRig rig;
        ZrLayerref* top = rig.Layer("top.gtl");
        ZrLayerref* bot = rig.Layer("bot.gbl");
        rig.Roles(top, affected ? std::vector<ZrLayerref*>{bot} : std::vector<ZrLayerref*>{});
        bot->EntityInverseSelect();
        ASSERT_GT(editfix::SelectedCount(bot), 0u);
        Row row(rig, bot);
        QTest::mouseClick(row.item.label_right, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bot->IsShow(); }, eventwaits::kHangMs));
        EXPECT_EQ(editfix::SelectedCount(bot) > 0, affected);
    }
}

TEST(LayerItem, RightPressesAskForTheMenuSayingWhetherTheAffectCellWasHit) {
    LayerRig rig;
    ZrLayerref* bot = rig.Layer("bot.gbl");
    Row row(rig, bot);
    qRegisterMetaType<ZrLayerref*>();
    QSignalSpy right(&row.item, &ZrLayerItem::RightClick);
    const bool affectBefore = bot->IsAffectLayer();
    for (QLabel* cell : {row.item.label_left, row.item.label_mid, row.item.label_right})
        QTest::mousePress(cell, Qt::RightButton);
    ASSERT_EQ(right.count(), 3);
    EXPECT_EQ(right[0][0].value<ZrLayerref*>(), bot);
    EXPECT_TRUE(right[0][1].toBool());
    EXPECT_FALSE(right[1][1].toBool());
    EXPECT_FALSE(right[2][1].toBool());
    EXPECT_EQ(bot->IsAffectLayer(), affectBefore);
    // A left press on the affect cell turns the flag over, and back.
    QTest::mousePress(row.item.label_left, Qt::LeftButton);
    EXPECT_EQ(bot->IsAffectLayer(), !affectBefore);
    EXPECT_EQ(At(row.Grab(), row.item.label_left, 10, 10) == QColor(Qt::red), !affectBefore);
    QTest::mousePress(row.item.label_left, Qt::LeftButton);
    EXPECT_EQ(bot->IsAffectLayer(), affectBefore);
}

TEST(LayerItem, TheColourChoiceRegistersTheChosenColourAndACancelKeepsTheOldOneOwned) {
    for (bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "chosen" : "cancelled");
        LayerRig rig;
        ZrLayerref* bot = rig.Layer("bot.gbl");
        ASSERT_EQ(rig.bridge()->layerClickMode, 0);
        // Every base colour has one user; the layer owns base colour 5.
        ZrColor::InitColor();
        for (int i = 0; i < 16; ++i) ZrColor::GetFreeColor();
        const std::uint32_t own = ZrColor::GetColorForId(5);
        bot->GetLayer()->SetColor(own);
        Row row(rig, bot);
        const std::size_t redraws = rig.Redraws();
        ModalAnswerer<QColorDialog> answer([chosen](QColorDialog* d) {
            if (!chosen) return d->reject();
            d->setCurrentColor(QColor(10, 20, 30));
            d->accept();
        });
        QTest::mousePress(row.item.label_mid, Qt::LeftButton);
        EXPECT_EQ(answer.answered, 1);
        if (chosen) {
            EXPECT_EQ(bot->GetLayer()->GetColor(), 0x1E140Au);
            EXPECT_EQ(ZrColor::GetColorForId(16), 0x1E140Au);
            EXPECT_RGB(At(row.Grab(), row.item.label_mid, 2, 2), 10, 20, 30);
            EXPECT_EQ(rig.Redraws(), redraws + 1);
            // The old colour went back to the palette.
            EXPECT_EQ(ZrColor::GetFreeColor(), own);
        } else {
            EXPECT_EQ(bot->GetLayer()->GetColor(), own);
            EXPECT_EQ(ZrColor::GetBaseColorCount(), 16);
            EXPECT_EQ(rig.Redraws(), redraws);
            // The layer still owns its colour: it is not handed out again.
            EXPECT_NE(ZrColor::GetFreeColor(), own);
        }
    }
}

TEST(LayerItem, NothingHappensWhileTheBridgeIsNotReady) {
    LayerRig rig;
    ZrLayerref* top = rig.Layer("top.gtl");
    ZrLayerref* bot = rig.Layer("bot.gbl");
    rig.Roles(top, {});
    rig.doc.step()->SetShowLayerref(bot, false);
    rig.bridge()->layerClickMode = 1;
    Row row(rig, bot);
    rig.bridge()->ready = false;
    QSignalSpy all(&row.item, &ZrLayerItem::UpdateAll);
    qRegisterMetaType<ZrLayerref*>();
    QSignalSpy right(&row.item, &ZrLayerItem::RightClick);
    QSignalSpy dbl(&row.item, &ZrLayerItem::DBClick);
    const bool affect = bot->IsAffectLayer();
    ClickEveryCell(row);
    EXPECT_FALSE(bot->IsShow());
    EXPECT_TRUE(top->IsWorkLayer());
    EXPECT_EQ(bot->IsAffectLayer(), affect);
    EXPECT_EQ(all.count() + right.count() + dbl.count(), 0);
    EXPECT_EQ(rig.Redraws(), 0u);
}

// While a run reads the board or a job loads (the workspace bans edits),
// layers may change or go on another thread: the row paints what it last
// read and leaves its layer alone; once the board is free it reads again.
TEST(LayerItem, WhileTheBoardIsHeldTheRowPaintsWhatItLastReadAndIgnoresClicks) {
    LayerRig rig;
    ZrLayerref* top = rig.Layer("top.gtl");
    ZrLayerref* bot = rig.Layer("bot.gbl");
    rig.Roles(top, {});
    rig.bridge()->layerClickMode = 1;
    Row row(rig, bot);
    QLabel* cell = row.item.label_mid;
    const QColor colour = LayerColour(bot);
    ASSERT_TRUE(bot->IsShow());
    EXPECT_RGB(At(row.Grab(), cell, 2, 2), colour.red(), colour.green(), colour.blue());

    rig.ws()->SetBanMsg(true);
    rig.doc.step()->SetShowLayerref(bot, false);
    EXPECT_RGB(At(row.Grab(), cell, 2, 2), colour.red(), colour.green(), colour.blue());
    QSignalSpy all(&row.item, &ZrLayerItem::UpdateAll);
    qRegisterMetaType<ZrLayerref*>();
    QSignalSpy right(&row.item, &ZrLayerItem::RightClick);
    ClickEveryCell(row);
    EXPECT_FALSE(bot->IsShow());
    EXPECT_TRUE(top->IsWorkLayer());
    EXPECT_EQ(all.count() + right.count(), 0);
    EXPECT_EQ(rig.Redraws(), 0u);

    rig.ws()->SetBanMsg(false);
    EXPECT_RGB(At(row.Grab(), cell, 2, 2), 0, 0, 0);
}

TEST(LayerItem, APanelOfRowsAsTheUserSeesIt) {
    LayerRig rig;
    ZrLayerref* top = rig.Layer("top.gtl");
    rig.Roles(top, {rig.Layer("top.gts")});
    rig.doc.step()->SetShowLayerref(rig.Layer("top.gto"), false);
    rig.Layer("bot.gbl")->GetLayer()->SetNegtive(true);
    top->setIsSelect(true);
    QListWidget list;
    list.resize(300, 5 * 20 + 4);
    int n = 0;
    for (ZrLayerref* ref : rig.doc.step()->GetAllLayerref()) {
        auto* item = new QListWidgetItem(&list);
        item->setSizeHint(QSize(280, 20));
        auto* row = new ZrLayerItem();
        row->winMsg = rig.bridge();
        row->SetLayerref(ref);
        row->SetNumber(++n);
        row->SetListWidget(&list);
        list.setItemWidget(item, row);
    }
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, eventwaits::kHangMs));
    EXPECT_TRUE(list.grab().save(PictureDir(PELLORA_PICTURE_DIR) + "/layer-panel.png"));
}

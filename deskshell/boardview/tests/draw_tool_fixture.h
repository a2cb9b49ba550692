#pragma once

// A document window with a hand-written board whose work layer holds one
// flash of each aperture kind to grab, and its drawing tool. Clicks reach
// the board through the command box with typed coordinates, as a user types
// them (millimetres, or inches while the window shows inches).
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <vector>

#include "auditcore/workspace/ZrEditOperations.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "deskshell/boardview/ZrDrawTool.h"
#include "deskshell/boardview/ZrDrawToolPageArc.h"
#include "deskshell/boardview/ZrDrawToolPageLine.h"
#include "deskshell/boardview/ZrDrawToolPagePad.h"
#include "deskshell/boardview/ZrDrawToolPagePolygon.h"
#include "deskshell/boardview/ZrDrawToolPageText.h"
#include "deskshell/boardview/tests/edit_dialog_fixture.h"
#include "ui_DeskShell.h"

namespace drawfix {

using editfix::Flash;
using editfix::Flashes;

// The flashes to grab, in millimetres: a round 0.254, a 0.5 x 0.3 rectangle,
// a 1.0 x 0.6 obround and a round 0.2.
constexpr double kRoundX = 2, kRectX = 6, kObroundX = 10, kSmallX = 14, kFlashY = 2;

inline std::string Board() {
    return "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.254*%\n%ADD12R,0.5X0.3*%\n%ADD13O,1.0X0.6*%\n%ADD14C,0.2*%\n" +
           Flash(kRoundX, kFlashY, 10) + Flash(kRectX, kFlashY, 12) + Flash(kObroundX, kFlashY, 13) +
           Flash(kSmallX, kFlashY, 14) + "M02*\n";
}

struct DrawRig {
    QTemporaryDir dir;
    TestDocument doc;
    ZrLayerref* work = nullptr;

    // The board open in the document, its one layer the work layer, the
    // window shown (a pick looks a few pixels around the click, and the
    // preview overlay comes with the board's drawing context) in
    // millimetres or inches.
    explicit DrawRig(bool mm = false) {
        loadfix::WriteText(dir.path() + "/w.gtl", Board().c_str());
        doc.Open(loadfix::FileUrls(dir.path(), {"w.gtl"}));
        doc.ShowWindow();
        work = doc.step()->GetAllLayerref().front();
        doc.step()->SetWorkLayerref(work, true);
        // The board fills the view: a pick reaches a fraction of a millimetre.
        doc.step()->SetShowLayerref(work, true);
        ws()->ZoomHome();
        EXPECT_LT(ws()->GetActiveContext()->GetPixelWidth(), 0.05);
        if (mm) doc.OnMM();
    }
    ZrWorkspace* ws() const { return doc.ws(); }
    ZrDrawTool* Tool() {
        doc.ShowDrawTool();
        return doc.drawTool;
    }
    // Chooses a tool as the user does, by its button.
    void Choose(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // A click on the board at the point (millimetres), typed into the
    // command box in the unit the window shows.
    void Click(double x, double y) {
        const double scale = doc.ui->toolButton->text() == "MM" ? 1.0 : 1 / 25.4;
        doc.ui->lineEdit_command->setText(QString::number(x * scale, 'g', 12) + "," +
                                          QString::number(y * scale, 'g', 12));
        doc.onCommandOkBtnClicked();
    }
    // Types the text into the field and finishes the edit with Enter.
    static void Enter(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    template <class Op>
    Op* Current() const {
        return dynamic_cast<Op*>(ws()->getOperation());
    }
    std::size_t Apertures() const { return work->GetAllSymbol().size(); }
    template <class E>
    std::vector<E*> Entities() const {
        std::vector<E*> out;
        for (ZrEntity* e : work->GetAllEntity())
            if (auto* typed = dynamic_cast<E*>(e)) out.push_back(typed);
        return out;
    }
};

inline double Radius(ZrSymbol* s) {
    auto* c = dynamic_cast<ZrSymbolCircle*>(s);
    return c ? c->GetRadius() : -1;
}

}  // namespace drawfix

#pragma once

// A document window with hand-written layers loaded through its board view,
// for the dialogs that edit the board.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "auditcore/workspace/ZrUndoStack.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "deskshell/boardview/tests/board_view_rig.h"
#include "deskshell/shell/tests/document_fixture.h"
#include "deskshell/shell/tests/widget_test_support.h"

namespace editfix {

// Millimetre Gerber text with the body between the header and M02: D10 is
// a 0.2 mm round aperture, D11 a zero-size one.
inline std::string Gerber(const std::string& body) {
    return "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.2000*%\n%ADD11C,0.0000*%\n" + body + "M02*\n";
}
// A region over the box, in 1e-4 mm units of the 3.4 format.
inline std::string Region(double x0, double y0, double x1, double y1) {
    auto c = [](double v) { return std::to_string(static_cast<long long>(std::llround(v * 10000))); };
    return "G36*\nX" + c(x0) + "Y" + c(y0) + "D02*\nX" + c(x1) + "Y" + c(y0) + "D01*\nX" + c(x1) + "Y" + c(y1) +
           "D01*\nX" + c(x0) + "Y" + c(y1) + "D01*\nX" + c(x0) + "Y" + c(y0) + "D01*\nG37*\n";
}
inline std::string Flash(double x, double y, int dcode = 10) {
    auto c = [](double v) { return std::to_string(static_cast<long long>(std::llround(v * 10000))); };
    return "D" + std::to_string(dcode) + "*\nX" + c(x) + "Y" + c(y) + "D03*\n";
}

// The document window with the files (name, text) opened in its view.
struct EditRig {
    QTemporaryDir dir;
    TestDocument doc;

    explicit EditRig(const std::vector<std::pair<QString, std::string>>& files) {
        QStringList names;
        for (const auto& f : files) {
            loadfix::WriteText(dir.path() + "/" + f.first, f.second.c_str());
            names << f.first;
        }
        doc.Open(loadfix::FileUrls(dir.path(), names));
        doc.ws()->SetCurUnitMode(ZR_UNIT_MM);
    }
    ZrWorkspace* ws() const { return doc.ws(); }
    ZrWinMsg* bridge() const { return doc.winMsg; }
    ZrUndoStack* undo() const { return ws()->GetUndoStack(); }
    // The layer read from the file.
    ZrLayerref* Layer(const QString& file) const {
        for (ZrLayerref* l : doc.step()->GetAllLayerref())
            if (l->GetFileFormat() && QString::fromStdWString(l->GetFileFormat()->GetFileName()) == file) return l;
        ADD_FAILURE() << "no layer of " << file.toStdString();
        return nullptr;
    }
    // Makes `work` the work layer and exactly `affected` the affect layers.
    void Roles(ZrLayerref* work, const std::vector<ZrLayerref*>& affected) const {
        for (ZrLayerref* l : doc.step()->GetAllLayerref()) l->SetAffect(false);
        doc.step()->SetWorkLayerref(work, true);
        for (ZrLayerref* l : affected) l->SetAffect(true);
    }
};

// A dialog of the document window bound to its view's bridge.
template <class Dialog>
Dialog* Attached(EditRig& rig) {
    auto* d = new Dialog(&rig.doc);
    d->winMsg = rig.bridge();
    return d;
}

inline std::vector<ZrFlash*> Flashes(ZrLayerref* layer) {
    std::vector<ZrFlash*> out;
    for (ZrEntity* e : layer->GetAllEntity())
        if (e->GetEntityType() == ENTITY_FLASH) out.push_back(static_cast<ZrFlash*>(e));
    return out;
}
inline ZrFlash* FirstFlash(ZrLayerref* layer) {
    const std::vector<ZrFlash*> all = Flashes(layer);
    return all.empty() ? nullptr : all.front();
}
inline std::size_t SelectedCount(ZrLayerref* layer) {
    std::vector<ZrEntity*> selected;
    layer->GetSelectedEntity(selected);
    return selected.size();
}

#define EXPECT_AT(point, X, Y)                 \
    do {                                       \
        const AcGePoint2d at_ = (point);       \
        EXPECT_NEAR(at_.x, (X), 1e-9);         \
        EXPECT_NEAR(at_.y, (Y), 1e-9);         \
    } while (0)

// Answers every modal message box with OK while it lives, keeping the texts.
using BoxAnswerer = ModalBoxAnswerer;

}  // namespace editfix

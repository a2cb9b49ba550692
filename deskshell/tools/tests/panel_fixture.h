#pragma once

// The panel builder and utilisation tests: a document whose job holds the
// hand-made 40 x 30 mm board (tests/data/panel/: its outline in a 0.2 mm
// line and a top copper layer) with the board size found as the audit
// window finds it, and a recorder of the usage records offered to the
// network facade.

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auditcore/outline/AutoPCBSize.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/tools/tests/dialog_rig.h"

namespace panel_fixture {

using tools_fixture::DataDir;

// Four layers, so that the layer names are recognised as in a full set.
inline const QStringList kPanelFiles = {"panel.gko", "panel.gtl", "panel.gbl", "panel.gto"};

inline QString PanelDir() {
    return QString::fromStdString((DataDir() / "panel").string());
}

// The workspace opens the listed files of `folder`; the board size analysis
// runs unless told otherwise, as the loading thread runs it.
class PanelDocument : public tools_fixture::ToolDocument {
public:
    explicit PanelDocument(const QStringList& files = kPanelFiles, const QString& folder = PanelDir(),
                           bool findSize = true)
        : ToolDocument(false) {
        std::wstring paths;
        for (const QString& f : files) paths += (folder + "/" + f).toStdWString() + L"\n";
        OpenFiles(paths, folder);
        if (findSize && step()) AutoPCBSize().AutoPCBSizeAnalyze(step());
    }
    ZrLayerref* ByName(const QString& name) const {
        return step()->GetLayerrefByName(name.toStdWString().c_str());
    }
    // The first layer of the step of that type.
    ZrLayerref* OfType(LayerType type) const {
        for (ZrLayerref* r : step()->GetAllLayerref())
            if (r->GetLayer()->GetLayerType() == type) return r;
        return nullptr;
    }
    int LayerCount() const { return static_cast<int>(ws()->GetCurJob()->GetLayers().size()); }
};

// The usage records offered to the network facade while it lives.
class UsageRecorder {
public:
    UsageRecorder() {
        ZrNetConnect::GetInstance()->SetRecordHook([this](const ZrOperationInfo& r) { ids.push_back(r.operationId); });
    }
    ~UsageRecorder() { ZrNetConnect::GetInstance()->SetRecordHook(nullptr); }
    UsageRecorder(const UsageRecorder&) = delete;
    UsageRecorder& operator=(const UsageRecorder&) = delete;
    std::vector<int> ids;
};

// Saves what the widget shows under the screenshot folder of the tests.
inline void SaveShot(QWidget* widget, const QString& name) {
    const QString dir = QString::fromUtf8(PELLORA_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    widget->grab().save(dir + "/" + name + ".png");
}

}  // namespace panel_fixture

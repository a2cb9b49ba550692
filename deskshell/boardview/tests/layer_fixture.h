#pragma once

// A document window with hand-written layers loaded through its board view
// and, for the layer panel's rows and editor, an offscreen board window
// that records every board redraw.
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "boardkit/model/ZrColor.h"
#include "deskshell/boardview/tests/edit_dialog_fixture.h"
#include "platform/testsupport/OsMesaViewHost.h"
#include "platform/testsupport/TestPaths.h"

namespace layerfix {

// The board files of the layer tests: two copper layers, a silkscreen, a
// solder mask and a drill file.
inline std::vector<std::pair<QString, std::string>> FiveLayers() {
    using editfix::Flash;
    using editfix::Gerber;
    using editfix::Region;
    return {{"top.gtl", Gerber(Region(2, 3, 12, 8) + Flash(4, 5))},
            {"bot.gbl", Gerber(Flash(6, 6))},
            {"top.gto", Gerber(Flash(7, 7))},
            {"top.gts", Gerber(Flash(4, 5))},
            {"d.drl", "M48\nINCH\nT1C0.0300\n%\nT1\nX15000Y5000\nM30\n"}};
}

// The loaded board with its workspace drawing into an offscreen board
// window, so that each board redraw shows as one invalidation.
struct LayerRig : editfix::EditRig {
    platform::OsMesaViewHost host{160, 120};

    explicit LayerRig(const std::vector<std::pair<QString, std::string>>& files = FiveLayers())
        : editfix::EditRig(files) {
        ws()->AttachClientWindow(&host);
        ws()->MsgWndProc(host.Resize(160, 120));
        host.ClearRecords();
    }
    ~LayerRig() { ws()->AttachClientWindow(nullptr); }
    std::size_t Redraws() const { return host.Invalidates().size(); }
};

// Runs `answer` on the modal dialog of the kind whenever one is open while
// it lives, once per dialog.
template <class Dialog>
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(Dialog*)> answer) : m_answer(std::move(answer)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            ++answered;
            m_answer(d);
        });
        m_timer.start();
    }
    int answered = 0;

private:
    std::function<void(Dialog*)> m_answer;
    QTimer m_timer;
};

// Answers every message box with the standard button, keeping the texts
// and the widths the boxes had.
class BoxButton {
public:
    explicit BoxButton(QMessageBox::StandardButton button)
        : m_answer([this, button](QMessageBox* box) {
              texts.append(box->text().trimmed());
              if (QAbstractButton* b = box->button(button)) b->click();
          }) {}
    QStringList texts;
    int answered() const { return m_answer.answered; }

private:
    ModalAnswerer<QMessageBox> m_answer;
};

inline QColor At(const QImage& image, const QWidget* cell, int dx, int dy) {
    return image.pixelColor(cell->x() + dx, cell->y() + dy);
}

// The picture folder `folder`, made. The callers name it (their
// PELLORA_PICTURE_DIR): each group of tests in a program has its own.
inline QString PictureDir(const char* folder) {
    const QString path = QString::fromUtf8(folder);
    QDir().mkpath(path);
    return path;
}

}  // namespace layerfix

#define EXPECT_RGB(colour, R, G, B)                 \
    do {                                            \
        const QColor c_ = (colour);                 \
        EXPECT_EQ(c_.red(), (R));                   \
        EXPECT_EQ(c_.green(), (G));                 \
        EXPECT_EQ(c_.blue(), (B));                  \
    } while (0)

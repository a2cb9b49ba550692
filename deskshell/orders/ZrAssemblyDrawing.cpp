// The SMT assembly drawing: the top side picture of the board with its
// reference designators on page one, the bottom side mirrored (as seen from
// below) with its designators on page two.
#include <QFile>
#include <QPainter>

#include <utility>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/orders/ZrScoringReport.h"
#include "platform/Bitmap.h"

namespace {

constexpr double kPictureViewScale = 20.0;
constexpr int kPictureTop = 300;

// The component boxes (mm) of one side by designator: the union of the pads
// its netlist points were matched to. Top: pads matched on the top signal
// or the main drill layer; bottom: on the bottom signal layer.
std::map<std::string, BoundBox> ComponentBoxes(ZrStep* step, bool top) {
    std::map<std::string, BoundBox> boxes;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    ZrLayerref* points = step->GetIPCDataLayerref();
    if (!points) return boxes;
    points->NetExtract(IPCParseDevice::kNetGap);
    for (ZrGeoShape* shape : SingleCheck::LayerShapes(points)) {
        ZrEntity* entity = shape->GetSourceEntity();
        Attribute* table = entity ? entity->GetObjectAttribute() : nullptr;
        _variant_t number;
        if (!table || !table->GetValue("ptr_entity_ipc", number)) continue;
        IPC_POINT_INFORMATION_EX record;
        if (!step->GetIPCInformationBy(number.GetInt32(), record) || !record.shape || !record.drillLayer) continue;
        const bool onTop = record.drillLayer == layers.pTopSignal || record.drillLayer == layers.pMainDrill;
        const bool onBottom = record.drillLayer == layers.pBotSignal;
        if (top ? onTop : onBottom) boxes[record.refDes].Combine(record.shape->GetBoundBox());
    }
    return boxes;
}

}  // namespace

void ZrScoringReport::ExportAssemblyDrawing() {
    QFile file;
    if (!OpenTarget(file)) return;
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(file.fileName());
    m_printer.setResolution(300);
    m_printer.setPageSize(QPageSize(QPageSize::A4));
    // Portrait without a picture; the top picture turns the page to
    // landscape when it is at least as wide as tall.
    m_printer.setPageOrientation(QPageLayout::Portrait);
    const zrpdf::ViewKeeper keep(Workspace());
    RenderAssemblyPicture(true);
    QPainter p;
    if (!p.begin(&m_printer)) {
        DiscardTarget(file);
        return;
    }
    DrawAssemblyHeader(p, true);
    DrawAssemblyPicture(p, true);
    DrawDesignators(p, true);
    DrawAssemblyPicture(p, false);
    DrawAssemblyHeader(p, false);
    DrawDesignators(p, false);
    p.end();
    file.close();
}

void ZrScoringReport::DrawAssemblyHeader(QPainter& p, bool top) {
    const int w = W(p);
    p.setFont(QFont(QStringLiteral("Microsoft Yahei"), 8, 1));
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
    p.drawPixmap(0, 0, QPixmap(QStringLiteral(":/icon/img/tool_img/DFM_LOGO.png")));
    const QString title = tr("Time: ") + zrpdf::TodayText() + tr(" Assembly drawing") +
                          (top ? QStringLiteral("_top") : QStringLiteral("_bot"));
    p.drawText(QRect(w / 3 + 10, 0, w / 3, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    p.drawLine(0, 99, w, 99);
}

void ZrScoringReport::RenderAssemblyPicture(bool top) {
    m_picture = QImage();
    m_pixelsPerMm = 0.0;
    m_picScale = 0.0;
    ZrWorkspace* ws = Workspace();
    if (!ws) return;
    ws->SetShowImage(top, true, true, kPictureViewScale);
    ws->WorldRedraw();
    ws->ZoomHome();
    // The picture is composed straight at the size it takes on the page, laid
    // out from the size it is composed at (the top side's size chooses the
    // orientation first), so the full-size picture is never held.
    const PictureFit fit = [this, top](const PictureSize& composed) {
        if (top)
            m_printer.setPageOrientation(composed.width - composed.height > -1e-8 ? QPageLayout::Landscape
                                                                                  : QPageLayout::Portrait);
        LayOutAssemblyPicture(composed, m_printer.width(), m_printer.height());
        if (!(m_picScale > 0)) return PictureSize();
        return zrpdf::SizeDrawnInto(composed, QSize(static_cast<int>(m_drawnWidth), static_cast<int>(m_drawnHeight)));
    };
    BoundBox box;
    std::unique_ptr<platform::Bitmap> bitmap = ws->getImageTest(top, box, zrpdf::kMaxPictureSide, fit);
    if (!bitmap || !(box.Width() > 0)) {
        m_picScale = 0.0;
        return;
    }
    m_picBox = box;
    // The density the picture was composed at (lower than the nominal one
    // when it was capped).
    m_pixelsPerMm = m_picWidth / box.Width();
    m_picture = zrpdf::ImageOf(std::move(bitmap), !top);
}

void ZrScoringReport::LayOutAssemblyPicture(const PictureSize& picture, int w0, int h0) {
    m_picScale = 0.0;
    if (w0 <= kPictureTop || h0 <= kPictureTop || picture.width < 1 || picture.height < 1) return;
    double w = w0 - kPictureTop;
    float s = static_cast<float>(picture.width / w);
    float h = static_cast<float>(picture.height / s);
    if (h > h0 - kPictureTop) {
        h = static_cast<float>(h0 - kPictureTop);
        s = static_cast<float>(picture.height) / h;
        w = static_cast<int>(picture.width / s);
    }
    m_picScale = s;
    m_drawnHeight = h;
    m_drawnWidth = w;
    m_picWidth = picture.width;
    m_picHeight = picture.height;
    m_picLeft = (w0 - static_cast<int>(w)) / 2;
}

void ZrScoringReport::DrawAssemblyPicture(QPainter& p, bool top) {
    // The top side was rendered to choose the orientation.
    if (!top) RenderAssemblyPicture(false);
    if (!top) m_printer.newPage();
    // Without a picture (no job or work step) the page keeps its header.
    if (m_picScale > 0 && !m_picture.isNull())
        zrpdf::DrawPicture(p,
                           QRect(static_cast<int>(m_picLeft), kPictureTop, static_cast<int>(m_drawnWidth),
                                 static_cast<int>(m_drawnHeight)),
                           std::move(m_picture));
}

void ZrScoringReport::DrawDesignators(QPainter& p, bool top) {
    ZrWorkspace* ws = Workspace();
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step || !(m_picScale > 0) || !(m_pixelsPerMm > 0)) return;
    p.save();
    p.setFont(QFont(QStringLiteral("Microsoft Yahei"), 4, 14));
    p.setPen(QPen(QColor(252, 218, 220), 1));
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    const double k = m_pixelsPerMm / m_picScale;  // page units per board mm
    const int x0 = static_cast<int>(m_picLeft);
    for (const auto& component : ComponentBoxes(step, top)) {
        const BoundBox& b = component.second;
        const double cx = (b.minx + b.maxx) / 2 - m_picBox.minx;
        const double cy = m_picBox.maxy - (b.miny + b.maxy) / 2;
        const double x = top ? cx : m_picBox.maxx - m_picBox.minx - cx;
        const int px = static_cast<int>(x * k - 15);
        const int py = static_cast<int>(cy * k - 15);
        const QString text = QString::fromStdString(component.first);
        if (b.Height() > b.Width()) {
            p.save();
            p.translate((2 * px + 29) / 2 + x0, (2 * py + 29) / 2 + kPictureTop);
            p.rotate(90);
            p.drawText(QRect(QPoint(-5, -15), QPoint(24, 14)), flags, text);
            p.restore();
        } else {
            p.drawText(QRect(QPoint(px + x0, py + kPictureTop), QPoint(px + 29 + x0, py + 329)), flags, text);
        }
    }
    p.restore();
}

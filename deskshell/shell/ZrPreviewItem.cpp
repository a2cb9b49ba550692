/*
 * Builds a strip of tiles and passes state changes to the newest one. AddItem creates a tile,
 * makes it current and forwards its click signals; SetItemState then reaches that tile alone, so
 * earlier tiles keep their last state. The language has to be set before the tiles it should size.
 */
#include "deskshell/shell/ZrPreviewItem.h"

#include <QFileInfo>
#include <QHBoxLayout>

#include "deskshell/shell/QFlowLayout.h"
#include "deskshell/shell/ZrPreItemWidget.h"

namespace {

// The built-in picture of an item state: an animation while the item
// runs, then its result; no picture for other states.
QString BuiltInStatePicture(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral(":/icon/img/test0.gif");
    case 1:
        return QStringLiteral(":/icon/img/test1.png");
    case 2:
        return QStringLiteral(":/icon/img/test2.png");
    case 3:
        return QStringLiteral(":/icon/img/test3.png");
    default:
        return QString();
    }
}

}  // namespace

ZrPreviewItem::ZrPreviewItem(QWidget* parent, double scale) : QWidget(parent), m_scale(scale)
{
    BuildForm();
    // Both lengths follow the scale and lose their fraction: a scale of 1.5 gives 75 and 30.
    m_flow = new QFlowLayout(0, static_cast<int>(50 * scale), static_cast<int>(20 * scale));
    widget->setLayout(m_flow);
}

void ZrPreviewItem::BuildForm()
{
    setObjectName(QStringLiteral("ZrPreviewItem"));
    resize(806, 200);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    row->setContentsMargins(50, 10, 0, 0);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(widget, 5);
}

void ZrPreviewItem::AddItem(const QString& name)
{
    auto* tile = new ZrPreItemWidget();
    tile->SetText(name);
    m_current = tile;
    // English gets wider tiles: at scale 1.5 a tile is 210 by 120 for "en" and 90 by 120 for
    // another code or none set.
    const int width = m_language == QLatin1String("en") ? static_cast<int>(m_scale * 140)
                                                         : static_cast<int>(m_scale * 60);
    tile->setFixedSize(width, static_cast<int>(m_scale * 80));
    // The tile was made without a parent; adding it to the layout installed on `widget` gives it
    // one.
    m_flow->addWidget(tile);
    connect(tile, &ZrPreItemWidget::ShowAuditSolDlg, this, &ZrPreviewItem::ShowAuditSolDlg);
    connect(tile, &ZrPreItemWidget::PCBSizeCal, this, &ZrPreviewItem::PCBSizeCal);
}

void ZrPreviewItem::SetLanguage(const QString& code)
{
    m_language = code;
}

void ZrPreviewItem::SetItemState(const int& state, const QString& picture)
{
    if (!m_current) return;
    // An empty path or a folder is not a file either, so state 1 then falls back to test1.png.
    m_current->SetState(state, QFileInfo(picture).isFile() ? picture : BuiltInStatePicture(state));
}

/*
 * Builds one row with a layer check box on the left and a mirror check box on the right, and
 * passes the user's clicks on as signals that carry the row's list item. Both boxes can be read
 * and set through plain accessors.
 */
#include "deskshell/orders/zrPdfWidgetItem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpacerItem>

zrPdfWidgetItem::zrPdfWidgetItem(const QString& layerName, QWidget* parent) : QWidget(parent) {
    setWindowTitle(tr("zrPdfWidgetItem"));
    resize(270, 23);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(6, 0, 6, 0);
    checkBox_layer = new QCheckBox(layerName, this);
    checkBox_layer->setObjectName(QStringLiteral("checkBox_layer"));
    checkBox_mirror = new QCheckBox(tr("Mirror"), this);
    checkBox_mirror->setObjectName(QStringLiteral("checkBox_mirror"));
    row->addWidget(checkBox_layer);
    row->addItem(new QSpacerItem(125, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(checkBox_mirror);
    // setChecked() does not emit clicked, so the two setters change a box without sending a
    // signal. listItem is read at the click and is null until the owner assigns it.
    connect(checkBox_layer, &QCheckBox::clicked, this, [this] { Q_EMIT OutLayerItemClicked(listItem); });
    connect(checkBox_mirror, &QCheckBox::clicked, this,
            [this](bool checked) { Q_EMIT MirrorItemClicked(checked, listItem); });
}

bool zrPdfWidgetItem::IsLayerChecked() const {
    return checkBox_layer->isChecked();
}

QString zrPdfWidgetItem::LayerName() const {
    return checkBox_layer->text();
}

void zrPdfWidgetItem::SetLayerChecked(bool on) {
    checkBox_layer->setChecked(on);
}

void zrPdfWidgetItem::SetMirrorChecked(bool on) {
    checkBox_mirror->setChecked(on);
}

bool zrPdfWidgetItem::IsMirrorChecked() const {
    return checkBox_mirror->isChecked();
}

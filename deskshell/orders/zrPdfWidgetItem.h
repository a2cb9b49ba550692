#pragma once

#include <QWidget>

class QCheckBox;
class QListWidgetItem;

// One layer row of the layer PDF export: the layer check box (its text is
// the layer name) and the row's mirror check box. Clicks are reported with
// the list item the dialog shows the row in.
class zrPdfWidgetItem : public QWidget {
    Q_OBJECT
public:
    explicit zrPdfWidgetItem(const QString& layerName, QWidget* parent = nullptr);

    bool IsLayerChecked() const;
    QString LayerName() const;
    void SetLayerChecked(bool on);
    void SetMirrorChecked(bool on);
    bool IsMirrorChecked() const;

    QListWidgetItem* listItem = nullptr;
    QCheckBox* checkBox_layer = nullptr;
    QCheckBox* checkBox_mirror = nullptr;

Q_SIGNALS:
    void OutLayerItemClicked(QListWidgetItem* item);
    void MirrorItemClicked(bool checked, QListWidgetItem* item);
};

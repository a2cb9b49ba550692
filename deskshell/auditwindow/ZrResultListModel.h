#pragma once

#include <QAbstractListModel>
#include <vector>

struct ResultBase;

// The rows of the result navigator's result list: one per record, in the
// order given, read as "n, value" with n counted from 1. The texts are made
// when the view asks for a row, so a list of many records fills at once.
// The records are not owned.
class ZrResultListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ZrResultListModel(QObject* parent = nullptr);

    // Replaces the rows (a model reset: the view's selection goes). `unit`
    // is the records' value-text unit: 1 millimetres, any other mil.
    void SetRecords(const std::vector<ResultBase*>& records, int unit);
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QString RowText(int row) const;

private:
    std::vector<ResultBase*> m_records;
    int m_unit = 1;
};

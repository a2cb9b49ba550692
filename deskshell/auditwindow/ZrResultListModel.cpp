/*
 * Holds copies of the record pointers and formats a row's text only when asked, so the records
 * must outlive their stay here: call Clear() or SetRecords() before freeing them.
 */
#include "deskshell/auditwindow/ZrResultListModel.h"

#include <QCoreApplication>

#include "auditcore/framework/ResultBase.h"

ZrResultListModel::ZrResultListModel(QObject* parent) : QAbstractListModel(parent) {}

void ZrResultListModel::SetRecords(const std::vector<ResultBase*>& records, int unit) {
    beginResetModel();
    m_records = records;
    m_unit = unit;
    endResetModel();
}

void ZrResultListModel::Clear() { SetRecords({}, m_unit); }

int ZrResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

QVariant ZrResultListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
    return RowText(index.row());
}

QString ZrResultListModel::RowText(int row) const {
    // A null record keeps its row and its number but reads as empty text; row 0 is shown as "1, "
    // and its value.
    if (row < 0 || row >= static_cast<int>(m_records.size()) || !m_records[row]) return QString();
    return QString::number(row + 1) + QCoreApplication::translate("ZrAuditSol", ", ") +
           QString::fromStdWString(m_records[row]->GetValueText(m_unit));
}

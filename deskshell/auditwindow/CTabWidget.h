#pragma once

#include <QTabWidget>

// The design tabs of the document window: a QTabWidget with a tab bar of its
// own.
class CTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit CTabWidget(QWidget* parent = nullptr);
};

#pragma once

#include <QTabWidget>

class ZrTabBar;

// The design tabs of the document window: a QTabWidget with the design tab
// bar (closable, movable tabs that can be dragged out) and a fixed style.
class CTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit CTabWidget(QWidget* parent = nullptr);

    ZrTabBar* DesignTabBar() const;
};

#include "deskshell/auditwindow/CTabWidget.h"

#include <QTabBar>

CTabWidget::CTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new QTabBar(this)); }

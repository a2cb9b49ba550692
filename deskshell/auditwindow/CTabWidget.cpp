/*
 * Builds a QTabWidget that runs on a ZrTabBar instead of Qt's own bar and styles both from one
 * sheet. The constructor creates and installs the bar, and DesignTabBar finds it again through
 * tabBar(), so the class keeps no pointer of its own.
 */
#include "deskshell/auditwindow/CTabWidget.h"

#include "deskshell/shell/TabBar.h"

namespace {

// Grey tabs of 120 x 20 pixels, the current one light; the last tab is the
// narrow "+" tab on white.
const char* const kTabStyle =
    "QTabWidget{background-color:rgb(255,0,0);font-size:11px;color:rgb(0,0,0);}"
    "QTabBar::tab{font-size:11px;background-color:rgb(145,145,145);width:120px;height:20px;min-width:20px;"
    "border-width:0px;border-style:solid;border-color:rgb(209,207,207);color:rgb(0,0,0);"
    "border-image:url(:/icon/img/title_bar_img/shap_normal.png);}"
    "QTabBar::tab:selected{font-size:11px;border-image:none;background-color:rgb(240,240,240);min-width:20px;"
    "border-width:0px;border-style:solid;border-color:rgb(209,207,207);color:rgb(0,0,0);}"
    "QTabBar::tab:!selected{font-size:11px;border-image:none;background-color:rgb(183,183,183);min-width:20px;"
    "border-width:0px;border-style:solid;border-color:rgb(183,183,183);color:rgb(0,0,0);}"
    "QTabBar::tab:last,QTabBar::tab:last:hover{background-color:rgb(240,240,240);max-width:5px;"
    "border-width:0px;border-style:solid;color:rgb(0,0,0);}"
    "QTabBar::tab:last:!selected{font-size:11px;border-image:none;background-color:rgb(255,255,255);"
    "min-width:20px;border-width:0px;border-style:solid;border-color:rgb(255,255,255);color:rgb(0,0,0);}";

}  // namespace

CTabWidget::CTabWidget(QWidget* parent) : QTabWidget(parent) {
    auto* bar = new ZrTabBar(this);
    setStyleSheet(QLatin1String(kTabStyle));
    // QTabWidget requires its bar to be set before the first tab is added, which the constructor
    // guarantees.
    setTabBar(bar);
}

// The cast checks the type at run time and gives null for a bar of another class.
ZrTabBar* CTabWidget::DesignTabBar() const { return qobject_cast<ZrTabBar*>(tabBar()); }

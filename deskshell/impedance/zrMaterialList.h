#pragma once

#include <QVector>

#include "deskshell/impedance/StackUpTemplate.h"
#include "deskshell/shell/ZrDialog.h"

class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QVBoxLayout;
class QHBoxLayout;
class QWidget;
class zrImpedanceCalcu;

// The widgets of the material list, laid out by hand.
struct Ui_zrMaterialList {
    QVBoxLayout* verticalLayout;
    QTabWidget* tabWidgetMaterialList;
    QWidget* tabCore;
    QVBoxLayout* verticalLayout_2;
    QLineEdit* lineEditCoreType;
    QListView* listViewCore;
    QWidget* tabNoCore;
    QVBoxLayout* verticalLayout_3;
    QLineEdit* lineEditNoCore;
    QListView* listViewNoCore;
    QWidget* tabPP;
    QVBoxLayout* verticalLayout_4;
    QLineEdit* lineEditPP;
    QListView* listViewPP;
    QWidget* tabCopper;
    QVBoxLayout* verticalLayout_5;
    QLineEdit* lineEditCopper;
    QListView* listViewCopper;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* pushButtonApply;
    QPushButton* pushButtonCancel;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// The non-modal picker of a library material for the calculator's
// stack-up: the four libraries of the program folder's "material/<language>/"
// on four tabs, each with a case-insensitive filter, handing the chosen entry
// to the calculator as an added layer or a replaced material.
class zrMaterialList : public ZrDialog {
    Q_OBJECT
public:
    zrMaterialList(const QString& language, zrImpedanceCalcu* owner, QWidget* parent);
    ~zrMaterialList() override;

    // Chooses the tab of material `type` and the title of `change` (1 add, 0 replace).
    void setMaterialType(int type, int change);
    const Ui_zrMaterialList& form() const { return *ui; }

public Q_SLOTS:
    void setDlgTitle(int changeType);
    void coreFilterChange(QString text);
    void noCoreFilterChange(QString text);
    void ppFilterChange(QString text);
    void copperFilterChange(QString text);
    void on_pushButtonApply_clicked();
    void on_pushButtonCancel_clicked();

private:
    void loadMaterialLists();
    static void bindListView(const QVector<StackUpTemplate>& list, QListView* view, QSortFilterProxyModel* proxy);
    static int tabOfType(int type);

    Ui_zrMaterialList* ui;
    int materialType = 0;
    int changeType = 0;
    QString language;
    QVector<StackUpTemplate> coreList;
    QSortFilterProxyModel* coreProxy = nullptr;
    QVector<StackUpTemplate> noCoreList;
    QSortFilterProxyModel* noCoreProxy = nullptr;
    QVector<StackUpTemplate> ppList;
    QSortFilterProxyModel* ppProxy = nullptr;
    QVector<StackUpTemplate> copperList;
    QSortFilterProxyModel* copperProxy = nullptr;
    zrImpedanceCalcu* owner;
};

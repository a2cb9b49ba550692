/*
 * Builds a dialog with four tabs of library materials and hands the selected entry to the
 * calculator. The constructor makes the widgets, then reads each CSV file into a list whose names
 * reach their view through a filter proxy. setMaterialType selects a tab and stores the kind of
 * change; Apply maps the selected row back through the proxy to its list entry and passes it on
 * with that change. The tab order core, light board, PP, copper is written out in several places
 * and must agree in all of them.
 */
#include "deskshell/impedance/zrMaterialList.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "deskshell/impedance/StackUpRules.h"
#include "deskshell/impedance/ZrStackLayerList.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"

namespace {

// The context is the class name, so these free functions look up the same translations as tr()
// does inside zrMaterialList.
QString TrList(const char* text) { return QCoreApplication::translate("zrMaterialList", text, nullptr); }

// One tab: a filter field above a list of model names.
QWidget* MaterialTab(QTabWidget* tabs, const char* name, const char* layout, QVBoxLayout*& box, QLineEdit*& edit,
                     const char* editName, QListView*& view, const char* viewName)
{
    // The page starts without a parent; addTab below hands it to the tab widget, which then owns
    // it and its children.
    auto* tab = new QWidget();
    tab->setObjectName(QLatin1String(name));
    box = new QVBoxLayout(tab);
    box->setObjectName(QLatin1String(layout));
    box->setSpacing(6);
    box->setContentsMargins(11, 11, 11, 11);
    edit = new QLineEdit(tab);
    edit->setObjectName(QLatin1String(editName));
    view = new QListView(tab);
    view->setObjectName(QLatin1String(viewName));
    // The names are the library's: picking one never edits it.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->addWidget(edit);
    box->addWidget(view);
    // The title is left empty here because retranslateUi sets it by index once all four tabs
    // exist.
    tabs->addTab(tab, QString());
    return tab;
}

}  // namespace

void Ui_zrMaterialList::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("zrMaterialList"));
    dialog->resize(391, 516);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    tabWidgetMaterialList = new QTabWidget(dialog);
    tabWidgetMaterialList->setObjectName(QStringLiteral("tabWidgetMaterialList"));
    // The order of these four calls fixes the indexes: core 0, light board 1, PP 2, copper 3.
    // tabOfType and the tables in retranslateUi and on_pushButtonApply_clicked depend on it.
    tabCore = MaterialTab(tabWidgetMaterialList, "tabCore", "verticalLayout_2", verticalLayout_2, lineEditCoreType,
                          "lineEditCoreType", listViewCore, "listViewCore");
    tabNoCore = MaterialTab(tabWidgetMaterialList, "tabNoCore", "verticalLayout_3", verticalLayout_3, lineEditNoCore,
                            "lineEditNoCore", listViewNoCore, "listViewNoCore");
    tabPP = MaterialTab(tabWidgetMaterialList, "tabPP", "verticalLayout_4", verticalLayout_4, lineEditPP,
                        "lineEditPP", listViewPP, "listViewPP");
    tabCopper = MaterialTab(tabWidgetMaterialList, "tabCopper", "verticalLayout_5", verticalLayout_5, lineEditCopper,
                            "lineEditCopper", listViewCopper, "listViewCopper");
    verticalLayout->addWidget(tabWidgetMaterialList);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonApply = new QPushButton(dialog);
    pushButtonApply->setObjectName(QStringLiteral("pushButtonApply"));
    pushButtonCancel = new QPushButton(dialog);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    horizontalLayout_2->addWidget(pushButtonApply);
    horizontalLayout_2->addWidget(pushButtonCancel);
    verticalLayout->addLayout(horizontalLayout_2);
    // The texts can be set only now, since retranslateUi uses every tab, filter field and button
    // made above.
    retranslateUi(dialog);
    tabWidgetMaterialList->setCurrentIndex(0);
    // This connects on_pushButtonApply_clicked and on_pushButtonCancel_clicked by matching the
    // object names, so the names must be set before this call, and renaming a button or its slot
    // would silently cut the link.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_zrMaterialList::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(TrList("Material List"));
    const char* tabs[] = {"Core", "Light Board", "PP", "Copper"};
    for (int index = 0; index < 4; ++index) tabWidgetMaterialList->setTabText(index, TrList(tabs[index]));
    lineEditCoreType->setPlaceholderText(TrList("Input Core Plate Model"));
    lineEditNoCore->setPlaceholderText(TrList("Input Light Board Model"));
    lineEditPP->setPlaceholderText(TrList("Input PP Model"));
    lineEditCopper->setPlaceholderText(TrList("Input Copper Model"));
    pushButtonApply->setText(TrList("Apply"));
    pushButtonCancel->setText(TrList("Cancel"));
}

zrMaterialList::zrMaterialList(const QString& lang, zrImpedanceCalcu* calculator, QWidget* parent)
    : ZrDialog(parent), ui(new Ui_zrMaterialList), language(lang), owner(calculator)
{
    ui->setupUi(this);
    loadMaterialLists();
    // Without auto-default, Enter typed in a filter field does not pick these buttons as the
    // dialog's default.
    ui->pushButtonApply->setAutoDefault(false);
    ui->pushButtonCancel->setAutoDefault(false);
}

// Only the struct of pointers is deleted here; the widgets belong to the dialog through their
// parents.
zrMaterialList::~zrMaterialList() { delete ui; }

// Each row of the table names a file, its material type and the members and widgets of its tab, so
// one loop sets up all four. The language must be set before this runs, as it is part of the
// folder path.
void zrMaterialList::loadMaterialLists()
{
    const QString folder = stackup::ProgramFolder() + QStringLiteral("/material/") + language + QLatin1Char('/');
    struct Library {
        const char* file;
        int type;
        QVector<StackUpTemplate>* list;
        // A pointer to the member pointer lets the loop store the new proxy in the dialog, where
        // the filter slots and Apply find it.
        QSortFilterProxyModel** proxy;
        QListView* view;
        QLineEdit* edit;
        void (zrMaterialList::*filter)(QString);
    } libraries[] = {
        {"Core.csv", kMaterialCore, &coreList, &coreProxy, ui->listViewCore, ui->lineEditCoreType,
         &zrMaterialList::coreFilterChange},
        {"LightBoard.csv", kMaterialNoCore, &noCoreList, &noCoreProxy, ui->listViewNoCore, ui->lineEditNoCore,
         &zrMaterialList::noCoreFilterChange},
        {"pp.csv", kMaterialPp, &ppList, &ppProxy, ui->listViewPP, ui->lineEditPP, &zrMaterialList::ppFilterChange},
        {"Copper.csv", kMaterialCopper, &copperList, &copperProxy, ui->listViewCopper, ui->lineEditCopper,
         &zrMaterialList::copperFilterChange},
    };
    for (const Library& library : libraries) {
        ZrStackLayerList file;
        file.loadFile(folder + QLatin1String(library.file), true, library.type);
        *library.list = file.layers();
        *library.proxy = new QSortFilterProxyModel(this);
        bindListView(*library.list, library.view, *library.proxy);
        connect(library.edit, &QLineEdit::textChanged, this, library.filter);
    }
    // On construction materialType is still its initial 0; setMaterialType chooses the wanted tab
    // later.
    ui->tabWidgetMaterialList->setCurrentIndex(tabOfType(materialType));
}

// The names are added in list order, so a row of the source model is also the index of the entry
// in the list. Apply relies on this; sorting the names here alone would hand over the wrong
// material.
void zrMaterialList::bindListView(const QVector<StackUpTemplate>& list, QListView* view,
                                  QSortFilterProxyModel* proxy)
{
    // An empty library leaves its view without the proxy as model, which is how Apply recognises a
    // tab with nothing to choose.
    if (list.isEmpty()) return;
    QStringList names;
    for (const StackUpTemplate& entry : list) names << entry.material_name;
    proxy->setSourceModel(new QStringListModel(names, proxy));
    view->setModel(proxy);
}

int zrMaterialList::tabOfType(int type)
{
    switch (type) {
    case kMaterialPp: return 2;
    case kMaterialCopper: return 3;
    case kMaterialNoCore: return 1;
    // Every type without its own case, the core type included, opens the core tab.
    default: return 0;
    }
}

void zrMaterialList::setMaterialType(int type, int change)
{
    materialType = type;
    // The change is only remembered here and takes effect when Apply passes it to the calculator.
    changeType = change;
    ui->tabWidgetMaterialList->setCurrentIndex(tabOfType(type));
    setDlgTitle(change);
}

// A value other than 1 or 0 leaves the plain title without a suffix.
void zrMaterialList::setDlgTitle(int change)
{
    QString title = tr("Material List");
    if (change == 1)
        title += QStringLiteral(" - ") + tr("Add");
    else if (change == 0)
        title += QStringLiteral(" - ") + tr("Replace");
    setWindowTitle(title);
}

namespace {
void SetNameFilter(QSortFilterProxyModel* proxy, const QString& text)
{
    // The text is a regular expression matched anywhere in the name: "1080|2116" shows names
    // holding either number, a dot stands for any character, and an empty text shows all names.
    if (proxy) proxy->setFilterRegularExpression(QRegularExpression(text, QRegularExpression::CaseInsensitiveOption));
}
}  // namespace

void zrMaterialList::coreFilterChange(QString text) { SetNameFilter(coreProxy, text); }
void zrMaterialList::noCoreFilterChange(QString text) { SetNameFilter(noCoreProxy, text); }
void zrMaterialList::ppFilterChange(QString text) { SetNameFilter(ppProxy, text); }
void zrMaterialList::copperFilterChange(QString text) { SetNameFilter(copperProxy, text); }

void zrMaterialList::on_pushButtonApply_clicked()
{
    const struct {
        QListView* view;
        QSortFilterProxyModel* proxy;
        const QVector<StackUpTemplate>* list;
    } tabs[] = {{ui->listViewCore, coreProxy, &coreList},
                {ui->listViewNoCore, noCoreProxy, &noCoreList},
                {ui->listViewPP, ppProxy, &ppList},
                {ui->listViewCopper, copperProxy, &copperList}};
    const int tab = ui->tabWidgetMaterialList->currentIndex();
    // The current index is -1 when no tab is selected, so the range is checked before the table is
    // indexed.
    if (tab < 0 || tab > 3) return;
    const auto& current = tabs[tab];
    if (current.view->model() != current.proxy) return;
    // The view counts filtered rows: if the filter leaves only entries 4 and 7, the second visible
    // row 1 maps back to row 7. With nothing selected the mapped index is invalid and its row is
    // -1, which the next check stops.
    const int row = current.proxy->mapToSource(current.view->currentIndex()).row();
    if (row < 0 || row >= current.list->size() || !owner) return;
    // The entry is copied out, so it does not depend on the list while the calculator works with
    // it.
    const StackUpTemplate entry = current.list->at(row);
    owner->changeMainStackUpTemplate(entry, changeType);
}

// Hiding keeps the loaded lists, the filter texts and the selected tab for the next time the
// dialog is shown.
void zrMaterialList::on_pushButtonCancel_clicked() { hide(); }

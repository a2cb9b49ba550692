// The form of the result navigator and the connections of its lists.

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/ZrResultListModel.h"

namespace {

// A caption above a list: 25 pixels high, a styled panel, centred text.
QLabel* Caption(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Equal minimum and maximum fix the height, so spare height goes to the list below and not to
    // the caption.
    label->setMinimumHeight(25);
    label->setMaximumHeight(25);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The layout starts without a parent. The caller has to add it to another layout, which then takes
// it over.
QVBoxLayout* Column(const char* name, int spacing) {
    auto* column = new QVBoxLayout();
    column->setObjectName(QLatin1String(name));
    column->setSpacing(spacing);
    return column;
}

// A list below its caption, with an empty style sheet.
QListWidget* CaptionedList(QWidget* parent, QVBoxLayout* column, const char* name,
                           QAbstractItemView::SelectionMode mode) {
    // The list lands below whatever the column already holds, so the caption must be added before
    // this is called.
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(mode);
    list->setStyleSheet(QString());
    column->addWidget(list);
    return list;
}

// The text is taken as Latin-1 and is not translated. The Ignored policy disregards the width each
// text asks for, so the four buttons share their row evenly.
QPushButton* StepButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(QLatin1String(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

}  // namespace

ZrAuditSol::ZrAuditSol(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    // The combo boxes are filled and preset before ConnectLists. Adding the first item already
    // moves the index from -1 to 0, which would otherwise call the mode slots during construction.
    comboBox_layer->addItems({QStringLiteral("Auto zoom"), QStringLiteral("Pan only")});
    comboBox_item->addItems({tr("Show all"), tr("Show convention"), QStringLiteral("!!")});
    comboBox_item->setCurrentIndex(2);
    ConnectLists();
    // The picture drags the dialog as its top band does.
    label_pic->installEventFilter(this);
}

ZrAuditSol::~ZrAuditSol() = default;

// Adds nothing of its own: the events of label_pic arrive here through the installed filter, and
// the answer of ZrDialog decides whether they still reach the label.
bool ZrAuditSol::eventFilter(QObject* watched, QEvent* event) { return ZrDialog::eventFilter(watched, event); }

// Builds the widgets from the outside in and fills the member pointers the other methods use, so
// it has to run first in the constructor. The object names matter, since connectSlotsByName
// searches by them.
void ZrAuditSol::BuildForm() {
    setObjectName(QStringLiteral("ZrAuditSol"));
    resize(553, 505);
    setWindowTitle(tr("ZrAuditSol"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout_2"));
    top->setSpacing(6);
    // A margin of -1 counts as unset and leaves that side to Qt's default.
    top->setContentsMargins(-1, -1, 0, 0);

    auto* left = Column("verticalLayout", 6);
    auto* layerColumn = Column("verticalLayout_4", 0);
    layerColumn->addWidget(Caption(this, "label", tr("Layer")));
    listWidget_layer = CaptionedList(this, layerColumn, "listWidget_layer", QAbstractItemView::ExtendedSelection);
    // Only the list column has a stretch factor, so the check box, combo boxes and button below
    // keep their height when the dialog grows.
    left->addLayout(layerColumn, 1);
    checkBox_savelayer = new QCheckBox(tr("Keep Layer"), this);
    checkBox_savelayer->setObjectName(QStringLiteral("checkBox_savelayer"));
    left->addWidget(checkBox_savelayer);
    comboBox_layer = new QComboBox(this);
    comboBox_layer->setObjectName(QStringLiteral("comboBox_layer"));
    left->addWidget(comboBox_layer);
    comboBox_item = new QComboBox(this);
    comboBox_item->setObjectName(QStringLiteral("comboBox_item"));
    left->addWidget(comboBox_item);
    btn_ok = new QPushButton(tr("OK"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    left->addWidget(btn_ok);
    top->addLayout(left, 3);

    auto* right = Column("verticalLayout_2", 6);
    auto* lists = new QHBoxLayout();
    lists->setObjectName(QStringLiteral("horizontalLayout"));
    lists->setSpacing(6);
    auto* entryColumn = Column("verticalLayout_5", 0);
    entryColumn->addWidget(Caption(this, "label_2", tr("Analysis Item")));
    listWidget_entry = CaptionedList(this, entryColumn, "listWidget_entry", QAbstractItemView::SingleSelection);
    lists->addLayout(entryColumn, 4);

    auto* resultColumn = Column("verticalLayout_6", 0);
    resultColumn->addWidget(Caption(this, "label_3", tr("Analysis results")));
    // A model-based list: its row texts are made when they are drawn.
    listWidget_item = new QListView(this);
    listWidget_item->setObjectName(QStringLiteral("listWidget_item"));
    listWidget_item->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With the promise of equal rows Qt need not measure each one, which keeps long result lists
    // quick. Rows of differing height would break that promise.
    listWidget_item->setUniformItemSizes(true);
    listWidget_item->setStyleSheet(QString());
    // The dialog owns the model, because a view does not take ownership of the one it is given.
    resultModel = new ZrResultListModel(this);
    // Setting the model also creates the selection model that ConnectLists connects to. Setting
    // another model later would replace it and silence that connection.
    listWidget_item->setModel(resultModel);
    resultColumn->addWidget(listWidget_item);
    auto* steps = new QHBoxLayout();
    steps->setObjectName(QStringLiteral("horizontalLayout_3"));
    steps->setSpacing(1);
    steps->setContentsMargins(2, 4, 2, 0);
    btn_first = StepButton(this, "btn_first", "first");
    btn_pre = StepButton(this, "btn_pre", "<<");
    btn_next = StepButton(this, "btn_next", ">>");
    btn_last = StepButton(this, "btn_last", "last");
    for (QPushButton* button : {btn_first, btn_pre, btn_next, btn_last}) steps->addWidget(button);
    resultColumn->addLayout(steps);
    lists->addLayout(resultColumn, 3);
    right->addLayout(lists, 3);
    label_tip = new QTextEdit(this);
    label_tip->setObjectName(QStringLiteral("label_tip"));
    label_tip->setReadOnly(true);
    right->addWidget(label_tip, 1);
    // Left and right share the width 3 to 7, so of 500 pixels about 150 go to the layers and 350
    // to the results, as far as the minimum sizes allow.
    top->addLayout(right, 7);

    outer->addLayout(top, 5);
    label_pic = new QLabel(this);
    label_pic->setObjectName(QStringLiteral("label_pic"));
    label_pic->setScaledContents(true);
    label_pic->setCursor(Qt::PointingHandCursor);
    label_pic->setText(QString());
    outer->addWidget(label_pic, 3);
    // Has to come last: it finds `on_<object name>_<signal>` slots by looking through the
    // children, so a widget created or named later would not be connected.
    QMetaObject::connectSlotsByName(this);
}

void ZrAuditSol::ConnectLists() {
    connect(listWidget_layer, &QListWidget::itemSelectionChanged, this, &ZrAuditSol::LayerChange);
    connect(listWidget_entry, &QListWidget::itemSelectionChanged, this, &ZrAuditSol::EntryChange);
    // The lambda drops the two selection arguments, as ItemChange without parameters reads the
    // selection itself.
    connect(listWidget_item->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ItemChange(); });
    // Clicking a row that is already the only selected one changes no selection, so the click is
    // reported separately. A click that does change the selection calls both overloads.
    connect(listWidget_item, &QListView::clicked, this, QOverload<const QModelIndex&>::of(&ZrAuditSol::ItemChange));
    // The overload is named explicitly because currentIndexChanged may also exist with a text
    // argument.
    connect(comboBox_layer, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZrAuditSol::OnShowModeChange);
    connect(comboBox_item, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrAuditSol::OnShowItemModeChange);
}

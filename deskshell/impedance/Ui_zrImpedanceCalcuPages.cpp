// The eight structure pages of the impedance calculator's form, one per
// impedance structure: a cross-section picture, a grid with one row per
// parameter (description, symbol, field and, for the widths and gaps that
// can be solved for, an inverse calculation button) and a column of tips.
#include <QHash>
#include <iterator>

#include "deskshell/impedance/Ui_zrImpedanceCalcu.h"
#include "deskshell/impedance/Ui_zrImpedanceCalcuParts.h"

using impedance_form::Named;
using impedance_form::NewSpacer;
using impedance_form::SetStretch;
using impedance_form::Tr;

namespace {

using U = Ui_zrImpedanceCalcu;

// One parameter row of a page and the form members it fills.
struct PageRow {
    // The symbol does four jobs: it is part of the object names, it picks the description, it is
    // the text of the symbol label, and setPageTabOrder compares against it.
    const char* symbol;
    // These are pointers to members, applied as ui.*row.text, so one constant table serves
    // whichever form instance is being built. text and symbolLabel have the same type, so swapping
    // them in a row still compiles.
    QLabel* U::*text;
    QLabel* U::*symbolLabel;
    QLineEdit* U::*field;
    QPushButton* U::*button;  // null on rows without inverse calculation
};

// One page: its names, its picture and the form members it fills.
struct PageSpec {
    // Object name of the page widget itself; the widgets and layouts inside the page are named
    // from prefix instead.
    const char* name;
    // Joined with a row's symbol to form object names: OS and W1 give labelOSW1Text, labelOSW1,
    // lineEditOSW1 and pushButtonOSW1Calculation.
    const char* prefix;
    const char* picture;        // file name under :/icon/img/impedance/mode/
    bool symbolsRight;          // symbols aligned right instead of centred
    // Null keeps the fields of all the page's rows in the chain.
    const char* outsideChain;   // a symbol whose row stays out of the tab chain
    QWidget* U::*page;
    QHBoxLayout* U::*layout;
    // pictureColumn, parameterColumn and tipsColumn share one type, so the compiler cannot notice
    // if an entry of kPages lists them in another order.
    QVBoxLayout* U::*pictureColumn;
    QLabel* U::*pictureLabel;
    QVBoxLayout* U::*parameterColumn;
    QGridLayout* U::*grid;
    QSpacerItem* U::*spacer;
    QVBoxLayout* U::*tipsColumn;
    QLabel* U::*tips;
    const PageRow* rows;
    // Bounds every loop over rows, because the plain pointer no longer carries the length of its
    // table.
    size_t rowCount;
};

// A row's position in its table is both its grid row and its place in the tab order: W1 is row 0
// here and CEr row 7. Only W1 can be solved for on this page.
const PageRow kRowsOS[] = {
    {"W1", &U::labelOSW1Text, &U::labelOSW1, &U::lineEditOSW1, &U::pushButtonOSW1Calculation},
    {"W2", &U::labelOSW2Text, &U::labelOSW2, &U::lineEditOSW2, nullptr},
    {"H1", &U::labelOSH1Text, &U::labelOSH1, &U::lineEditOSH1, nullptr},
    {"Er1", &U::labelOSEr1Text, &U::labelOSEr1, &U::lineEditOSEr1, nullptr},
    {"T1", &U::labelOST1Text, &U::labelOST1, &U::lineEditOST1, nullptr},
    {"C1", &U::labelOSC1Text, &U::labelOSC1, &U::lineEditOSC1, nullptr},
    {"C2", &U::labelOSC2Text, &U::labelOSC2, &U::lineEditOSC2, nullptr},
    {"CEr", &U::labelOSCErText, &U::labelOSCEr, &U::lineEditOSCEr, nullptr},
};

// Same first five rows as kRowsOS, but a second substrate, H2 and Er2, takes the place of the
// coating rows.
const PageRow kRowsIS[] = {
    {"W1", &U::labelISW1Text, &U::labelISW1, &U::lineEditISW1, &U::pushButtonISW1Calculation},
    {"W2", &U::labelISW2Text, &U::labelISW2, &U::lineEditISW2, nullptr},
    {"H1", &U::labelISH1Text, &U::labelISH1, &U::lineEditISH1, nullptr},
    {"Er1", &U::labelISEr1Text, &U::labelISEr1, &U::lineEditISEr1, nullptr},
    {"T1", &U::labelIST1Text, &U::labelIST1, &U::lineEditIST1, nullptr},
    {"H2", &U::labelISH2Text, &U::labelISH2, &U::lineEditISH2, nullptr},
    {"Er2", &U::labelISEr2Text, &U::labelISEr2, &U::lineEditISEr2, nullptr},
};

// Compared with kRowsOS this adds the trace separation S1, which has its own inverse calculation,
// and C3, the coating between the traces.
const PageRow kRowsOD[] = {
    {"W1", &U::labelODW1Text, &U::labelODW1, &U::lineEditODW1, &U::pushButtonODW1Calculation},
    {"W2", &U::labelODW2Text, &U::labelODW2, &U::lineEditODW2, nullptr},
    {"S1", &U::labelODS1Text, &U::labelODS1, &U::lineEditODS1, &U::pushButtonODS1Calculation},
    {"H1", &U::labelODH1Text, &U::labelODH1, &U::lineEditODH1, nullptr},
    {"Er1", &U::labelODEr1Text, &U::labelODEr1, &U::lineEditODEr1, nullptr},
    {"T1", &U::labelODT1Text, &U::labelODT1, &U::lineEditODT1, nullptr},
    {"C1", &U::labelODC1Text, &U::labelODC1, &U::lineEditODC1, nullptr},
    {"C2", &U::labelODC2Text, &U::labelODC2, &U::lineEditODC2, nullptr},
    {"C3", &U::labelODC3Text, &U::labelODC3, &U::lineEditODC3, nullptr},
    {"CEr", &U::labelODCErText, &U::labelODCEr, &U::lineEditODCEr, nullptr},
};

// Two substrates and no coating, with S1 as a second solvable value. kPages names this S1 row as
// the one outside the tab chain, which drops both its field and its button.
const PageRow kRowsID[] = {
    {"W1", &U::labelIDW1Text, &U::labelIDW1, &U::lineEditIDW1, &U::pushButtonIDW1Calculation},
    {"W2", &U::labelIDW2Text, &U::labelIDW2, &U::lineEditIDW2, nullptr},
    {"S1", &U::labelIDS1Text, &U::labelIDS1, &U::lineEditIDS1, &U::pushButtonIDS1Calculation},
    {"H1", &U::labelIDH1Text, &U::labelIDH1, &U::lineEditIDH1, nullptr},
    {"Er1", &U::labelIDEr1Text, &U::labelIDEr1, &U::lineEditIDEr1, nullptr},
    {"T1", &U::labelIDT1Text, &U::labelIDT1, &U::lineEditIDT1, nullptr},
    {"H2", &U::labelIDH2Text, &U::labelIDH2, &U::lineEditIDH2, nullptr},
    {"Er2", &U::labelIDEr2Text, &U::labelIDEr2, &U::lineEditIDEr2, nullptr},
};

// The rows of kRowsOS with the ground strip separation D1 added after the widths. The D1 button is
// created like the others but gets no place in the tab chain.
const PageRow kRowsOCS[] = {
    {"W1", &U::labelOCSW1Text, &U::labelOCSW1, &U::lineEditOCSW1, &U::pushButtonOCSW1Calculation},
    {"W2", &U::labelOCSW2Text, &U::labelOCSW2, &U::lineEditOCSW2, nullptr},
    {"D1", &U::labelOCSD1Text, &U::labelOCSD1, &U::lineEditOCSD1, &U::pushButtonOCSD1Calculation},
    {"H1", &U::labelOCSH1Text, &U::labelOCSH1, &U::lineEditOCSH1, nullptr},
    {"Er1", &U::labelOCSEr1Text, &U::labelOCSEr1, &U::lineEditOCSEr1, nullptr},
    {"T1", &U::labelOCST1Text, &U::labelOCST1, &U::lineEditOCST1, nullptr},
    {"C1", &U::labelOCSC1Text, &U::labelOCSC1, &U::lineEditOCSC1, nullptr},
    {"C2", &U::labelOCSC2Text, &U::labelOCSC2, &U::lineEditOCSC2, nullptr},
    {"CEr", &U::labelOCSCErText, &U::labelOCSCEr, &U::lineEditOCSCEr, nullptr},
};

// The longest table, eleven rows: both S1 and D1 are present, so three values can be solved for,
// and the coating rows include C3.
const PageRow kRowsOCD[] = {
    {"W1", &U::labelOCDW1Text, &U::labelOCDW1, &U::lineEditOCDW1, &U::pushButtonOCDW1Calculation},
    {"W2", &U::labelOCDW2Text, &U::labelOCDW2, &U::lineEditOCDW2, nullptr},
    {"S1", &U::labelOCDS1Text, &U::labelOCDS1, &U::lineEditOCDS1, &U::pushButtonOCDS1Calculation},
    {"D1", &U::labelOCDD1Text, &U::labelOCDD1, &U::lineEditOCDD1, &U::pushButtonOCDD1Calculation},
    {"H1", &U::labelOCDH1Text, &U::labelOCDH1, &U::lineEditOCDH1, nullptr},
    {"Er1", &U::labelOCDEr1Text, &U::labelOCDEr1, &U::lineEditOCDEr1, nullptr},
    {"T1", &U::labelOCDT1Text, &U::labelOCDT1, &U::lineEditOCDT1, nullptr},
    {"C1", &U::labelOCDC1Text, &U::labelOCDC1, &U::lineEditOCDC1, nullptr},
    {"C2", &U::labelOCDC2Text, &U::labelOCDC2, &U::lineEditOCDC2, nullptr},
    {"C3", &U::labelOCDC3Text, &U::labelOCDC3, &U::lineEditOCDC3, nullptr},
    {"CEr", &U::labelOCDCErText, &U::labelOCDCEr, &U::lineEditOCDCEr, nullptr},
};

// The rows of kRowsIS plus a solvable D1 in row 2, which moves H1 and the rows after it down by
// one.
const PageRow kRowsICS[] = {
    {"W1", &U::labelICSW1Text, &U::labelICSW1, &U::lineEditICSW1, &U::pushButtonICSW1Calculation},
    {"W2", &U::labelICSW2Text, &U::labelICSW2, &U::lineEditICSW2, nullptr},
    {"D1", &U::labelICSD1Text, &U::labelICSD1, &U::lineEditICSD1, &U::pushButtonICSD1Calculation},
    {"H1", &U::labelICSH1Text, &U::labelICSH1, &U::lineEditICSH1, nullptr},
    {"Er1", &U::labelICSEr1Text, &U::labelICSEr1, &U::lineEditICSEr1, nullptr},
    {"T1", &U::labelICST1Text, &U::labelICST1, &U::lineEditICST1, nullptr},
    {"H2", &U::labelICSH2Text, &U::labelICSH2, &U::lineEditICSH2, nullptr},
    {"Er2", &U::labelICSEr2Text, &U::labelICSEr2, &U::lineEditICSEr2, nullptr},
};

// The rows of kRowsID plus a solvable D1 after S1. Here S1 stays in the tab chain, because this
// page's entry in kPages excludes no row.
const PageRow kRowsICD[] = {
    {"W1", &U::labelICDW1Text, &U::labelICDW1, &U::lineEditICDW1, &U::pushButtonICDW1Calculation},
    {"W2", &U::labelICDW2Text, &U::labelICDW2, &U::lineEditICDW2, nullptr},
    {"S1", &U::labelICDS1Text, &U::labelICDS1, &U::lineEditICDS1, &U::pushButtonICDS1Calculation},
    {"D1", &U::labelICDD1Text, &U::labelICDD1, &U::lineEditICDD1, &U::pushButtonICDD1Calculation},
    {"H1", &U::labelICDH1Text, &U::labelICDH1, &U::lineEditICDH1, nullptr},
    {"Er1", &U::labelICDEr1Text, &U::labelICDEr1, &U::lineEditICDEr1, nullptr},
    {"T1", &U::labelICDT1Text, &U::labelICDT1, &U::lineEditICDT1, nullptr},
    {"H2", &U::labelICDH2Text, &U::labelICDH2, &U::lineEditICDH2, nullptr},
    {"Er2", &U::labelICDEr2Text, &U::labelICDEr2, &U::lineEditICDEr2, nullptr},
};

// The order of the entries is the order in which pages enter the stacked widget and in which the
// tab chain visits them, so moving an entry changes both. std::size takes each row count from the
// table itself, so adding a row needs no second edit; the table and the count in an entry must
// still name the same array.
const PageSpec kPages[] = {
    {"pageOutsingle", "OS", "outsingle", false, nullptr, &U::pageOutsingle, &U::horizontalLayoutOS, &U::verticalLayoutOSImg,
     &U::labelOSImg, &U::verticalLayoutOSParameters, &U::gridLayoutOS, &U::horizontalSpacerOS, &U::verticalLayoutOSTips,
     &U::labelOSTips, kRowsOS, std::size(kRowsOS)},
    {"pageInsingle", "IS", "insingle", true, nullptr, &U::pageInsingle, &U::horizontalLayoutIS, &U::verticalLayoutISImg,
     &U::labelISImg, &U::verticalLayoutISParameters, &U::gridLayoutIS, &U::horizontalSpacerIS, &U::verticalLayoutISTips,
     &U::labelISTips, kRowsIS, std::size(kRowsIS)},
    {"pageOutdiff", "OD", "outdiff", false, nullptr, &U::pageOutdiff, &U::horizontalLayoutOD, &U::verticalLayoutODImg,
     &U::labelODImg, &U::verticalLayoutODParameters, &U::gridLayoutOD, &U::horizontalSpacerOD, &U::verticalLayoutODTips,
     &U::labelODTips, kRowsOD, std::size(kRowsOD)},
    {"pageIndiff", "ID", "indiff", false, "S1", &U::pageIndiff, &U::horizontalLayoutID, &U::verticalLayoutIDImg,
     &U::labelIDImg, &U::verticalLayoutIDParameters, &U::gridLayoutID, &U::horizontalSpacerID, &U::verticalLayoutIDTips,
     &U::labelIDTips, kRowsID, std::size(kRowsID)},
    {"pageOutCoplanarSingle", "OCS", "outcoplanarsingle", true, nullptr, &U::pageOutCoplanarSingle, &U::horizontalLayoutOCS, &U::verticalLayoutOCSImg,
     &U::labelOCSImg, &U::verticalLayoutOCSParameters, &U::gridLayoutOCS, &U::horizontalSpacerOCS, &U::verticalLayoutOCSTips,
     &U::labelOCSTips, kRowsOCS, std::size(kRowsOCS)},
    {"pageOutCoplanarDiff", "OCD", "outcoplanardiff", false, nullptr, &U::pageOutCoplanarDiff, &U::horizontalLayoutOCD, &U::verticalLayoutOCDImg,
     &U::labelOCDImg, &U::verticalLayoutOCDParameters, &U::gridLayoutOCD, &U::horizontalSpacerOCD, &U::verticalLayoutOCDTips,
     &U::labelOCDTips, kRowsOCD, std::size(kRowsOCD)},
    {"pageInCoplanarSingle", "ICS", "incoplanarsingle", false, nullptr, &U::pageInCoplanarSingle, &U::horizontalLayoutICS, &U::verticalLayoutICSImg,
     &U::labelICSImg, &U::verticalLayoutICSParameters, &U::gridLayoutICS, &U::horizontalSpacerICS, &U::verticalLayoutICSTips,
     &U::labelICSTips, kRowsICS, std::size(kRowsICS)},
    {"pageInCoplanarDiff", "ICD", "incoplanardiff", false, nullptr, &U::pageInCoplanarDiff, &U::horizontalLayoutICD, &U::verticalLayoutICDImg,
     &U::labelICDImg, &U::verticalLayoutICDParameters, &U::gridLayoutICD, &U::horizontalSpacerICD, &U::verticalLayoutICDTips,
     &U::labelICDTips, kRowsICD, std::size(kRowsICD)},
};

// The description of each parameter symbol, as the page rows show it.
const char* Description(const QString& symbol)
{
    // Built on the first call and kept for later ones. The values are English source texts;
    // retranslatePages translates them at each call, so a language change needs no rebuild of this
    // table.
    static const QHash<QString, const char*> texts = {
        {"W1", "Lower Trace Width"},       {"W2", "Upper Trace Width"},
        {"S1", "Trace Separation"},        {"D1", "Ground Strip Separation"},
        {"H1", "Substrate 1 Height"},      {"Er1", "Substrate 1 Dielectric"},
        {"T1", "Trace Thickness"},         {"C1", "Coating Above Substrate"},
        {"C2", "Coating Above Trace"},     {"C3", "Coating Between Traces"},
        {"CEr", "Coating Dielectric"},     {"H2", "Substrate 2 Height"},
        {"Er2", "Substrate 2 Dielectric"},
    };
    // An unknown symbol gives an empty text, not a null pointer, so a row with a new symbol shows
    // no description until it gets an entry above.
    return texts.value(symbol, "");
}

// One text for all eight pages. The joined literal, tags included, is also the key for the
// translation lookup, so after any edit an existing translation no longer matches and Qt shows
// this English text. Tip 2 names W1, S1 and D1, the three symbols whose rows have buttons in the
// tables above.
const char kTips[] =
    "<html><head/><body>"
    "<p><span style=\" font-size:14pt; font-weight:600;\">Tips:</span></p>"
    "<p>1. Adding impedance requirements and line width to the impedance list can calculate whether the "
    "impedance meets the requirements.</p>"
    "<p>2. After filling in the relevant parameters, input the specific impedance at the bottom, and click the "
    "button behind W1 or S1 or D1 for inverse calculation.</p>"
    "<p>3. The reference layer thickness (H) of the impedance is obtained based on the laminated structure and "
    "the selected reference layer.</p>"
    "<p>4. If you encounter difficulties in calculation, please contact customer service~</p>"
    "</body></html>";

// Counterpart of Named for names put together at run time. Returning the object with its own type
// lets creation and naming stand in one expression.
template <typename T>
T* NamedAs(T* object, const QString& name)
{
    object->setObjectName(name);
    return object;
}

// The parameter grid of one page: a row per parameter, the spacer beside
// the first row.
void SetupGrid(U& ui, const PageSpec& spec, QWidget* page)
{
    // SetupPage must have stored the grid in the form before this runs. The dot binds tighter than
    // the .* operator, so the expression reads ui.*(spec.grid).
    QGridLayout* grid = ui.*spec.grid;
    const QString prefix = QLatin1String(spec.prefix);
    const Qt::Alignment symbolAlignment =
        (spec.symbolsRight ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
    for (size_t i = 0; i < spec.rowCount; ++i) {
        const PageRow& row = spec.rows[i];
        const QString symbol = QLatin1String(row.symbol);
        const int r = static_cast<int>(i);
        // Each widget gets page as its parent here, because the grid is not attached to the page
        // yet and cannot supply one. Prefix OCS and symbol Er1 give the name labelOCSEr1Text.
        QLabel* text = NamedAs(new QLabel(page), QStringLiteral("label%1%2Text").arg(prefix, symbol));
        // Expanding vertically lets the rows share the spare height of the page.
        text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        grid->addWidget(text, r, 0);
        QLabel* symbolLabel = NamedAs(new QLabel(page), QStringLiteral("label%1%2").arg(prefix, symbol));
        symbolLabel->setAlignment(symbolAlignment);
        grid->addWidget(symbolLabel, r, 1);
        QLineEdit* field = NamedAs(new QLineEdit(page), QStringLiteral("lineEdit%1%2").arg(prefix, symbol));
        grid->addWidget(field, r, 2);
        // The form keeps these pointers without owning the widgets. setPageTabOrder and
        // retranslatePages reach the widgets through the same members, so a row left unset here
        // would break both.
        ui.*row.text = text;
        ui.*row.symbolLabel = symbolLabel;
        ui.*row.field = field;
        // A row without a button leaves column 3 empty, so the fields keep the same width in all
        // rows.
        if (row.button) {
            QPushButton* button =
                NamedAs(new QPushButton(page), QStringLiteral("pushButton%1%2Calculation").arg(prefix, symbol));
            grid->addWidget(button, r, 3);
            ui.*row.button = button;
        }
        // One stretching item is enough to hold column 4 open, so only row 0 gets it. The grid
        // takes ownership of the spacer; the form's pointer only refers to it.
        if (i == 0) {
            ui.*spec.spacer = NewSpacer();
            grid->addItem(ui.*spec.spacer, 0, 4);
        }
    }
    // Relative widths of description, symbol, field, button and spacer. They add up to 28, so the
    // field column gets about 8/28 of the width, unless minimum sizes demand otherwise.
    const int stretch[] = {5, 2, 8, 8, 5};
    for (int column = 0; column < 5; ++column) grid->setColumnStretch(column, stretch[column]);
}

// Builds one page from its spec and stores every widget and layout in the form as it goes. The
// page is returned without a parent; setupPages hands it to the stacked widget, which becomes its
// owner.
QWidget* SetupPage(U& ui, const PageSpec& spec)
{
    const QString prefix = QLatin1String(spec.prefix);
    QWidget* page = Named(new QWidget(), spec.name);
    ui.*spec.page = page;
    // Constructed on the page, so it becomes the page's own layout. The column layouts below are
    // created without a parent and get one from addLayout.
    QHBoxLayout* layout = NamedAs(new QHBoxLayout(page), QStringLiteral("horizontalLayout") + prefix);
    ui.*spec.layout = layout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    QVBoxLayout* pictureColumn = NamedAs(new QVBoxLayout(), QStringLiteral("verticalLayout%1Img").arg(prefix));
    ui.*spec.pictureColumn = pictureColumn;
    pictureColumn->setSpacing(6);
    pictureColumn->setContentsMargins(0, 0, 10, 0);
    QLabel* picture = NamedAs(new QLabel(page), QStringLiteral("label%1Img").arg(prefix));
    ui.*spec.pictureLabel = picture;
    // The picture is drawn as a border image, which is scaled to the label's size; a pixmap would
    // keep its own size by default. For outsingle the resource is
    // :/icon/img/impedance/mode/outsingle.png.
    picture->setStyleSheet(
        QStringLiteral("border-image: url(:/icon/img/impedance/mode/%1.png);").arg(QLatin1String(spec.picture)));
    pictureColumn->addWidget(picture);
    layout->addLayout(pictureColumn);

    QVBoxLayout* parameterColumn =
        NamedAs(new QVBoxLayout(), QStringLiteral("verticalLayout%1Parameters").arg(prefix));
    ui.*spec.parameterColumn = parameterColumn;
    parameterColumn->setContentsMargins(0, 0, 0, 0);
    QGridLayout* grid = NamedAs(new QGridLayout(), QStringLiteral("gridLayout") + prefix);
    // Has to be stored before SetupGrid is called, which reads the grid back from the form.
    ui.*spec.grid = grid;
    // setSpacing sets both directions and the next call overrides the horizontal one, leaving 6
    // between rows and 9 between columns. In the reverse order the 9 would be lost.
    grid->setSpacing(6);
    grid->setHorizontalSpacing(9);
    grid->setContentsMargins(10, 0, 0, 0);
    SetupGrid(ui, spec, page);
    parameterColumn->addLayout(grid);
    layout->addLayout(parameterColumn);

    QVBoxLayout* tipsColumn = NamedAs(new QVBoxLayout(), QStringLiteral("verticalLayout%1Tips").arg(prefix));
    ui.*spec.tipsColumn = tipsColumn;
    tipsColumn->setSpacing(10);
    tipsColumn->setContentsMargins(9, 0, 9, 0);
    QLabel* tips = NamedAs(new QLabel(page), QStringLiteral("label%1Tips").arg(prefix));
    ui.*spec.tips = tips;
    tips->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    tips->setWordWrap(true);
    tipsColumn->addWidget(tips, 9);
    layout->addLayout(tipsColumn);
    // Stretch factors are set by item index, so this must come after all three columns are added.
    // Picture, parameters and tips share the width 6:5:5, which gives the picture 6/16 or 37.5
    // percent.
    SetStretch(layout, {6, 5, 5});
    return page;
}

}  // namespace

// Needs stackedWidget to exist already. Pages are appended in kPages order, so in a stack that
// starts empty pageOutsingle has index 0 and pageInCoplanarDiff index 7.
void Ui_zrImpedanceCalcu::setupPages()
{
    for (const PageSpec& spec : kPages) stackedWidget->addWidget(SetupPage(*this, spec));
}

// Continues the tab chain from previous through all pages. It needs the widgets made by
// setupPages, and the pages must already sit in the same window as previous, because Qt links only
// widgets of one window. The chain crosses page borders: lineEditOSCEr is followed by
// lineEditISW1.
void Ui_zrImpedanceCalcu::setPageTabOrder(QWidget* previous)
{
    // Every field and its button in row order; the ground strip buttons and
    // a page's excluded row stay out of the chain.
    for (const PageSpec& spec : kPages)
        for (size_t i = 0; i < spec.rowCount; ++i) {
            const PageRow& row = spec.rows[i];
            // Skipping leaves previous as it was, so the neighbours are linked directly: on
            // pageIndiff lineEditIDW2 leads to lineEditIDH1.
            if (spec.outsideChain && qstrcmp(row.symbol, spec.outsideChain) == 0) continue;
            QWidget::setTabOrder(previous, this->*row.field);
            // Each call links just one pair, so previous must move on after every link or the next
            // widget would be put in the wrong place.
            previous = this->*row.field;
            // Only the D1 button is left out, not its field: on pageOutCoplanarSingle
            // lineEditOCSD1 is followed by lineEditOCSH1.
            if (row.button && qstrcmp(row.symbol, "D1") != 0) {
                QWidget::setTabOrder(previous, this->*row.button);
                previous = this->*row.button;
            }
        }
}

// Sets texts only and creates nothing, so it can run again after each language change, but only
// once setupPages has filled the members.
void Ui_zrImpedanceCalcu::retranslatePages()
{
    // The picture label's text is kept empty because its image comes from the style sheet.
    for (const PageSpec& spec : kPages) {
        (this->*spec.pictureLabel)->setText(QString());
        (this->*spec.tips)->setText(Tr(kTips));
        for (size_t i = 0; i < spec.rowCount; ++i) {
            const PageRow& row = spec.rows[i];
            (this->*row.text)->setText(Tr(Description(QLatin1String(row.symbol))));
            (this->*row.symbolLabel)->setText(Tr(row.symbol));
            // All these buttons carry the same text, so only the row a button stands in shows
            // which value it solves for.
            if (row.button) (this->*row.button)->setText(Tr("Inverse Calculation"));
        }
    }
}

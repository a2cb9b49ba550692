/*
 * Builds the navigation bar and turns button clicks into signals for whoever opens the pages. The
 * constant table kPageButtons drives it: BuildPageButtons makes one button per entry and
 * LinkIndexes lists the links in the same order, so position i means the same page in both. User
 * clicks go through OnPageClicked, which emits the link and then settles the checked states.
 * SetCheckedLink changes the states from outside without emitting a page request.
 */
#include "deskshell/orders/ZrNavigationBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPictures = QStringLiteral(":/icon/img/title_bar_img/assist_bar/");
// Named because SetCheckedLink treats this link differently from the others.
constexpr int kStencilLink = 16;

const char* const kPageStyle =
    "QPushButton { font-size: 13px; font-weight: 600; color: rgb(102,102,102);"
    " background-color: rgb(245,245,245); border: none; }"
    " QPushButton:hover, QPushButton:pressed, QPushButton:checked { color: black; font-weight: bold; }";

// One row of the table below; a null `icon` selects the larger extension picture in
// BuildPageButtons.
struct PageButton {
    const char* name;
    const char* text;
    const char* icon;
    int link;
};

// The page buttons in bar order; the texts are translated in the bar's context.
const PageButton kPageButtons[] = {
    {"pushButton", QT_TRANSLATE_NOOP("ZrNavigationBar", "About KW"), "home_nav.png", 12},
    {"pushButton_2", QT_TRANSLATE_NOOP("ZrNavigationBar", "PCBOrder"), "order.png", 4},
    {"pushButton_9", QT_TRANSLATE_NOOP("ZrNavigationBar", "Stencil"), "order.png", kStencilLink},
    {"pushButton_3", QT_TRANSLATE_NOOP("ZrNavigationBar", "PCB Order Management"), "pcb_nav.png", 9},
    {"pushButton_4", QT_TRANSLATE_NOOP("ZrNavigationBar", "SMT Processing"), "smt_nav.png", 6},
    {"pushButton_5", QT_TRANSLATE_NOOP("ZrNavigationBar", "Bom"), "bom_nav.png", 10},
    {"pushButton_6", QT_TRANSLATE_NOOP("ZrNavigationBar", "Componet Purchase"), "com_nav.png", 5},
    {"pushButton_7", QT_TRANSLATE_NOOP("ZrNavigationBar", "Mall Order Management"), "mall_nav.png", 11},
    {"pushButton_8", QT_TRANSLATE_NOOP("ZrNavigationBar", "Extension"), nullptr, 13},
};

}  // namespace

// Built once, on first use, from the button table, so a new table row appears here without further
// work.
const QList<int>& ZrNavigationBar::LinkIndexes() {
    static const QList<int> links = [] {
        QList<int> l;
        for (const PageButton& b : kPageButtons) l.append(b.link);
        return l;
    }();
    return links;
}

ZrNavigationBar::ZrNavigationBar(QWidget* parent) : QWidget(parent) {
    setObjectName("ZrNavigationBar");
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new QWidget(this);
    background->setObjectName("widget_bg");
    outer->addWidget(background);
    auto* backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(background);
    inner->setObjectName("widget");
    inner->setAttribute(Qt::WA_StyledBackground);
    inner->setStyleSheet("QWidget#widget { background-color: rgb(245,245,245); border-radius: 6px; }");
    backgroundLayout->addWidget(inner);
    auto* row = new QHBoxLayout(inner);
    // The navigation buttons come first, then the pages with a stretch before each and one after
    // the last, which spreads them evenly.
    row->addWidget(BuildNavigationButtons(inner));
    BuildPageButtons(inner);
    for (QPushButton* page : m_pages) {
        row->addStretch(1);
        row->addWidget(page);
    }
    row->addStretch(1);
    // Position 2 is the "Stencil" entry, so reordering the table means changing this index. An
    // explicitly hidden child stays hidden when the bar is shown.
    m_pages[2]->hide();
    // setChecked does not emit clicked, so building the bar requests no page.
    m_pages.first()->setChecked(true);
}

QPushButton* ZrNavigationBar::NavigationButton(QWidget* parent, const QString& name, const QString& picture,
                                               bool grayed) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(24, 24);
    // The three-argument arg() fills all places in one pass, so a percent sign within a name or
    // path is not taken for another place. The object name in the selector ties the style to this
    // button.
    QString style = QStringLiteral("QPushButton#%1 { border: none; border-image: url(%2%3_normal.png); }"
                                   " QPushButton#%1:hover, QPushButton#%1:pressed { border-image: url(%2%3_select.png); }")
                        .arg(name, kPictures, picture);
    if (grayed) {
        // The forward button's gray picture carries a doubled extension.
        const QString gray = picture == QLatin1String("go_forward") ? picture + "_gray.png.png" : picture + "_gray.png";
        style += QStringLiteral(" QPushButton#%1:disabled { border-image: url(%2%3); }").arg(name, kPictures, gray);
    }
    button->setStyleSheet(style);
    return button;
}

QWidget* ZrNavigationBar::BuildNavigationButtons(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName("widget_2");
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Back and forward get a gray picture because SetGoBackEnabled and SetGoForwardEnabled can
    // disable them; reload has no such setter.
    m_back = NavigationButton(box, "go_back_btn", "go_back", true);
    m_forward = NavigationButton(box, "go_foward_btn", "go_forward", true);
    m_update = NavigationButton(box, "update_btn", "update", false);
    for (QPushButton* b : {m_back, m_forward, m_update}) row->addWidget(b);
    connect(m_back, &QPushButton::clicked, this, &ZrNavigationBar::goBackSignal);
    connect(m_forward, &QPushButton::clicked, this, &ZrNavigationBar::goFowardSignal);
    connect(m_update, &QPushButton::clicked, this, &ZrNavigationBar::updateSignal);
    return box;
}

void ZrNavigationBar::BuildPageButtons(QWidget* parent) {
    for (const PageButton& b : kPageButtons) {
        // The table holds untranslated text marked for translation, and tr() looks it up when the
        // button is made.
        auto* button = new QPushButton(tr(b.text), parent);
        button->setObjectName(b.name);
        button->setCheckable(true);
        button->setStyleSheet(kPageStyle);
        if (b.icon) {
            button->setIcon(QIcon(kPictures + b.icon));
        } else {
            button->setIcon(QIcon(":/icon/img/extension.png"));
            button->setIconSize(QSize(32, 32));
        }
        // Copied into a local so that the lambda holds its own value of the link.
        const int link = b.link;
        connect(button, &QPushButton::clicked, this, [this, button, link] { OnPageClicked(button, link); });
        m_pages.append(button);
    }
}

void ZrNavigationBar::OnPageClicked(QPushButton* sender, int link) {
    Q_EMIT signalOpenUrlToBrower(link, false);
    // A checkable button toggles itself on a click, so clicking the current page would uncheck it;
    // this loop checks it again and clears the others. It runs after the signal, so it has the
    // last word over a directly connected slot that changes the states.
    for (QPushButton* page : m_pages) page->setChecked(page == sender);
}

void ZrNavigationBar::SetCheckedLink(int index) {
    // Works in two passes, clearing and then checking. Index 9 matches position 3, "PCB Order
    // Management"; the first pass leaves the "Stencil" button's state alone.
    const QList<int>& links = LinkIndexes();
    for (int i = 0; i < m_pages.size(); ++i)
        if (links[i] != kStencilLink) m_pages[i]->setChecked(false);
    for (int i = 0; i < m_pages.size(); ++i)
        if (links[i] == index) m_pages[i]->setChecked(true);
}

void ZrNavigationBar::SetGoBackEnabled(bool enabled) { m_back->setEnabled(enabled); }

void ZrNavigationBar::SetGoForwardEnabled(bool enabled) { m_forward->setEnabled(enabled); }

// Uses click() rather than setChecked, so it takes the whole OnPageClicked path and requests link
// 12 as a user's click would.
void ZrNavigationBar::dispalyTab(int) { m_pages.first()->click(); }

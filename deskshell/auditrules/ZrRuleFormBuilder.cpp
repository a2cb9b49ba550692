/*
 * Creates the widgets and layouts of the rule form piece by piece and stores each pointer in the
 * form member passed by reference. A group comes first, and the box and layout it returns are
 * handed to the row methods, which add a horizontal row and fill it from left to right. The order
 * of calls is therefore the order on screen. Labels, radio buttons and group boxes get no text
 * here: they are queued in the shared text list, which the form applies later.
 */
#include "deskshell/auditrules/ZrRuleFormBuilder.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>

namespace {

// The gap between a Bom switch's No button and the check's name.
constexpr int kBomCheckGap = 40;

QString NameOf(const char* name) { return QString::fromLatin1(name); }

// A widget of class T in `parent`, named and added to `into`, held by `member`.
template <class T>
T* AddNamed(QWidget* parent, QBoxLayout* into, T*& member, const char* name)
{
    // Qt's parent owns the widget, so the form member is a plain pointer that must not be deleted
    // separately.
    member = new T(parent);
    member->setObjectName(NameOf(name));
    into->addWidget(member);
    return member;
}

}  // namespace

// The text list is held by reference, so it must outlive the builder.
ZrRuleFormBuilder::ZrRuleFormBuilder(QWidget* ruleParent, QBoxLayout* ruleList, std::vector<ZrFormText>& texts)
    : m_ruleParent(ruleParent), m_ruleList(ruleList), m_texts(texts)
{
}

void ZrRuleFormBuilder::MakeGroup(QGroupBox*& box, const char* name, const char* title, ZrGroupFont font,
                                  QBoxLayout* into)
{
    // The box has no layout yet; the Group and NarrowGroup templates install one after this
    // returns, and rows can be added only then.
    box = new QGroupBox(m_ruleParent);
    box->setObjectName(NameOf(name));
    box->setMinimumSize(QSize(200, 0));
    if (font == ZrGroupFont::TenPoint) {
        // A default-constructed QFont takes the application's font, so only the point size differs
        // from the other groups.
        QFont tenPoint;
        tenPoint.setPointSize(10);
        box->setFont(tenPoint);
        box->setLayoutDirection(Qt::LeftToRight);
        box->setStyleSheet(QString());
        box->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
        box->setFlat(false);
        box->setCheckable(false);
    }
    into->addWidget(box);
    // Only the pointer to the title is stored, so it has to stay valid until the texts are
    // applied, as a string literal does.
    m_texts.push_back({box, title});
}

QHBoxLayout* ZrRuleFormBuilder::Row(QBoxLayout* into, QHBoxLayout*& row, const char* name)
{
    // Created without a parent; addLayout hands it to the enclosing layout, which then owns it.
    row = new QHBoxLayout();
    row->setObjectName(NameOf(name));
    into->addLayout(row);
    return row;
}

QLabel* ZrRuleFormBuilder::Label(QWidget* parent, QBoxLayout* into, QLabel*& label, const char* name,
                                 const char* text)
{
    AddNamed(parent, into, label, name);
    // An empty text is recorded too, so a blank label still has an entry in the list.
    m_texts.push_back({label, text});
    return label;
}

QRadioButton* ZrRuleFormBuilder::Radio(QWidget* parent, QBoxLayout* into, QRadioButton*& radio, const char* name,
                                       const char* text)
{
    AddNamed(parent, into, radio, name);
    m_texts.push_back({radio, text});
    return radio;
}

QLineEdit* ZrRuleFormBuilder::PlainBox(QWidget* parent, QBoxLayout* into, QLineEdit*& box, const char* name)
{
    return AddNamed(parent, into, box, name);
}

QLineEdit* ZrRuleFormBuilder::LimitBox(QWidget* parent, QBoxLayout* into, QLineEdit*& box, const char* name,
                                       ZrBand band)
{
    PlainBox(parent, into, box, name);
    box->setMinimumSize(QSize(0, 25));
    // Only the width is capped: 16777215 is Qt's upper bound for a widget dimension, which leaves
    // the height free.
    box->setMaximumSize(QSize(120, 16777215));
    box->setStyleSheet(LimitBoxStyleSheet(band));
    return box;
}

void ZrRuleFormBuilder::Gap(QBoxLayout* into, int width)
{
    // The layout takes ownership of the spacer item, here and in Stretch.
    into->addItem(new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void ZrRuleFormBuilder::Stretch(QBoxLayout* into)
{
    into->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

QString ZrRuleFormBuilder::LimitBoxStyleSheet(ZrBand band)
{
    // The font line names the family in UTF-8; ZrApp substitutes a font that
    // Linux has for it.
    static const QString font = QStringLiteral("font: 9pt \"") + QString::fromUtf8("微软雅黑") + QStringLiteral("\";");
    static const QString white = QStringLiteral("color: rgb(255, 255, 255);");
    // Stays empty for a value outside the enum, which would leave the box with just the font and
    // the text colour.
    QString background;
    switch (band) {
    case ZrBand::Red:
        background = QStringLiteral("background-color: red;");
        break;
    case ZrBand::Orange:
        background = QStringLiteral("background-color: rgb(255, 165, 0);");
        break;
    case ZrBand::Green:
        background = QStringLiteral("background-color:green;");
        break;
    }
    return background + QLatin1Char('\n') + font + QLatin1Char('\n') + white;
}

void ZrRuleFormBuilder::Switch(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label,
                               const char* labelName, QRadioButton*& yes, const char* yesName, QRadioButton*& no,
                               const char* noName)
{
    Row(g.layout, row, rowName);
    Label(g.box, row, label, labelName, "analysis");
    // Radio buttons with the same parent exclude one another by default, so Yes and No need no
    // button group. A second switch in the same box joins that exclusion unless its buttons are
    // grouped separately.
    Radio(g.box, row, yes, yesName, "Yes");
    Radio(g.box, row, no, noName, "No");
}

void ZrRuleFormBuilder::ActionRow(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label,
                                  const char* labelName, QRadioButton*& yes, const char* yesName, QRadioButton*& no,
                                  const char* noName, ZrRowEnd end)
{
    Switch(g, row, rowName, label, labelName, yes, yesName, no, noName);
    // The row ends right after No, and no stretch factors are set.
    if (end == ZrRowEnd::None) return;
    Stretch(row);
    if (end == ZrRowEnd::RoutStretch) {
        // The indices follow the order of insertion: 0 label, 1 Yes, 2 No, 3 spacer. The spacer
        // must already be in the row, and its 3 of 6 parts give it about half of the spare width.
        row->setStretch(0, 1);
        row->setStretch(1, 1);
        row->setStretch(2, 1);
        row->setStretch(3, 3);
    }
}

void ZrRuleFormBuilder::BomRow(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label,
                               const char* labelName, QRadioButton*& yes, const char* yesName, QRadioButton*& no,
                               const char* noName, QLabel*& check, const char* checkName, const char* checkText)
{
    Switch(g, row, rowName, label, labelName, yes, yesName, no, noName);
    // The fixed gap keeps the check's name at a constant distance from No, while the expanding
    // spacer at the end takes up the spare width.
    Gap(row, kBomCheckGap);
    Label(g.box, row, check, checkName, checkText);
    Stretch(row);
}

void ZrRuleFormBuilder::LimitRow(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label,
                                 const char* labelName, const char* text, const std::array<ZrLimitCell, 3>& cells,
                                 const ZrRowUnit& unit)
{
    Row(g.layout, row, rowName);
    Label(g.box, row, label, labelName, text);
    // The same minimum width and centring in each limit row help the boxes line up in columns from
    // row to row.
    label->setMinimumSize(QSize(120, 0));
    label->setAlignment(Qt::AlignCenter);
    // Colour goes by position, not by how many boxes there are. Cells of gap, box, box give an
    // empty red column, then an orange and a green box.
    const ZrBand bands[] = {ZrBand::Red, ZrBand::Orange, ZrBand::Green};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // A null `box` marks a gap. Otherwise it points to the form's own member, which LimitBox
        // fills through the dereferenced pointer.
        if (cells[i].box)
            LimitBox(g.box, row, *cells[i].box, cells[i].name, bands[i]);
        else
            Gap(row, cells[i].gap);
    }
    if (unit.label) Label(g.box, row, *unit.label, unit.name, unit.text);
    Stretch(row);
}

void ZrRuleFormBuilder::LimitRow(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label,
                                 const char* labelName, const char* text, const std::array<ZrLimitCell, 3>& cells,
                                 const ZrRowUnit& unit, QLabel*& trailing, const char* trailingName)
{
    // The other overload has already ended the row with its expanding spacer, so this label lands
    // at the far right.
    LimitRow(g, row, rowName, label, labelName, text, cells, unit);
    Label(g.box, row, trailing, trailingName, "");
}

#pragma once

#include <QBoxLayout>
#include <QGroupBox>
#include <QString>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// Passes a form member together with its object name, so that every widget
// and layout of the rule form is named exactly like the member that holds it.
#define ZR_MEMBER(member) member, #member

// A text that the form's retranslateUi sets: on a label or button its text,
// on a group box its title; `source` is in the dialog's translation context.
struct ZrFormText {
    QWidget* widget;
    const char* source;
};

// The font of a rule group: the default one, or a default font of 10 points
// (which the group's labels and buttons inherit).
enum class ZrGroupFont { Default, TenPoint };

// What ends an action row after its No button.
enum class ZrRowEnd {
    Stretch,      // an expanding spacer
    None,         // nothing (the narrow groups)
    RoutStretch,  // an expanding spacer, the four entries stretched 1, 1, 1, 3
};

// The grading band a limit box bounds, which gives its background colour.
enum class ZrBand { Red, Orange, Green };

// One of the three column positions of a limit row: a limit box, or a gap of
// the given width where the row has no box in that colour.
struct ZrLimitCell {
    QLineEdit** box;
    const char* name;
    int gap;
};
inline ZrLimitCell ZrBox(QLineEdit*& box, const char* name) { return {&box, name, 0}; }
inline ZrLimitCell ZrGap(int width) { return {nullptr, nullptr, width}; }

// What stands after the boxes of a limit row: a unit label ("mm" until the
// dialog switches it), an empty label, or nothing.
struct ZrRowUnit {
    QLabel** label;
    const char* name;
    const char* text;
};
inline ZrRowUnit ZrUnit(QLabel*& label, const char* name) { return {&label, name, "mm"}; }
inline ZrRowUnit ZrBlank(QLabel*& label, const char* name) { return {&label, name, ""}; }
inline ZrRowUnit ZrNoUnit() { return {nullptr, nullptr, nullptr}; }

// A rule group under construction: its box and the layout its rows go into.
struct ZrFormGroup {
    QGroupBox* box;
    QBoxLayout* layout;
};

// Builds the rows of the rule form: every widget is created with its parent,
// named, added to its layout at once, and its text recorded for
// retranslateUi. The form's members are filled through the references given.
class ZrRuleFormBuilder {
public:
    // Groups are created in `ruleParent` and added to `ruleList`; texts are
    // appended to `texts`.
    ZrRuleFormBuilder(QWidget* ruleParent, QBoxLayout* ruleList, std::vector<ZrFormText>& texts);

    // A group box spanning the rule list, with its rows layout.
    template <class Layout>
    ZrFormGroup Group(QGroupBox*& box, const char* name, const char* title, Layout*& layout, const char* layoutName,
                      ZrGroupFont font)
    {
        MakeGroup(box, name, title, font, m_ruleList);
        layout = new Layout(box);
        layout->setObjectName(QString::fromLatin1(layoutName));
        if (font == ZrGroupFont::TenPoint) layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        return {box, layout};
    }
    // A group box at its natural width: it stands in a row layout of its own
    // followed by an expanding spacer.
    template <class Layout>
    ZrFormGroup NarrowGroup(QHBoxLayout*& wrapper, const char* wrapperName, QGroupBox*& box, const char* name,
                            const char* title, Layout*& layout, const char* layoutName)
    {
        Row(m_ruleList, wrapper, wrapperName);
        MakeGroup(box, name, title, ZrGroupFont::Default, wrapper);
        // A box that holds a line edit would otherwise share the widened
        // row with the spacer.
        box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        Stretch(wrapper);
        layout = new Layout(box);
        layout->setObjectName(QString::fromLatin1(layoutName));
        return {box, layout};
    }

    // "analysis", Yes, No and the row's end.
    void ActionRow(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label, const char* labelName,
                   QRadioButton*& yes, const char* yesName, QRadioButton*& no, const char* noName,
                   ZrRowEnd end = ZrRowEnd::Stretch);
    // A Bom switch: "analysis", Yes, No, a gap of 40, the check's name and an
    // expanding spacer.
    void BomRow(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label, const char* labelName,
                QRadioButton*& yes, const char* yesName, QRadioButton*& no, const char* noName, QLabel*& check,
                const char* checkName, const char* checkText);
    // The name label, the red, orange and green positions, the unit, an
    // expanding spacer and, where given, an empty label after it.
    void LimitRow(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label, const char* labelName,
                  const char* text, const std::array<ZrLimitCell, 3>& cells, const ZrRowUnit& unit);
    void LimitRow(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label, const char* labelName,
                  const char* text, const std::array<ZrLimitCell, 3>& cells, const ZrRowUnit& unit, QLabel*& trailing,
                  const char* trailingName);

    // The single pieces, for the rows of their own shape.
    QHBoxLayout* Row(QBoxLayout* into, QHBoxLayout*& row, const char* name);
    QLabel* Label(QWidget* parent, QBoxLayout* into, QLabel*& label, const char* name, const char* text);
    QRadioButton* Radio(QWidget* parent, QBoxLayout* into, QRadioButton*& radio, const char* name, const char* text);
    // A box without style sheet or size limits.
    QLineEdit* PlainBox(QWidget* parent, QBoxLayout* into, QLineEdit*& box, const char* name);
    // A box coloured by its band, at least 25 high and at most 120 wide.
    QLineEdit* LimitBox(QWidget* parent, QBoxLayout* into, QLineEdit*& box, const char* name, ZrBand band);
    // A fixed gap of `width` × 20.
    static void Gap(QBoxLayout* into, int width);
    // An expanding horizontal spacer of 40 × 20.
    static void Stretch(QBoxLayout* into);

    // The style sheet of a limit box of the band: background, font, white text.
    static QString LimitBoxStyleSheet(ZrBand band);

private:
    void MakeGroup(QGroupBox*& box, const char* name, const char* title, ZrGroupFont font, QBoxLayout* into);
    void Switch(const ZrFormGroup& g, QHBoxLayout*& row, const char* rowName, QLabel*& label, const char* labelName,
                QRadioButton*& yes, const char* yesName, QRadioButton*& no, const char* noName);

    QWidget* m_ruleParent;
    QBoxLayout* m_ruleList;
    std::vector<ZrFormText>& m_texts;
};

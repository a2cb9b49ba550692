/*
 * Creates the small widgets that drawing pages are built from, setting parent and object name in
 * one call so that layout code stays short. The parent owns what is returned; callers keep plain
 * pointers.
 */
#include "deskshell/boardview/ZrDrawToolPageForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>

namespace pageform {

namespace {

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    return Named(new QLabel(text, parent), name);
}

QLineEdit* Field(QWidget* parent, const char* name, const QString& text) {
    return Named(new QLineEdit(text, parent), name);
}

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* combo = Named(new QComboBox(parent), name);
    combo->addItems(items);
    return combo;
}

// Radio buttons under one parent exclude each other, so checking one here unchecks a sibling made
// earlier.
QRadioButton* Radio(QWidget* parent, const char* name, const QString& text, bool checked) {
    auto* button = Named(new QRadioButton(text, parent), name);
    button->setChecked(checked);
    return button;
}

QToolButton* GrabButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = Named(new QToolButton(parent), name);
    button->setIcon(QIcon(QStringLiteral(":/icon/img/tool_img/grap_img.png")));
    button->setIconSize(QSize(32, 32));
    // Without a text the button keeps its default icon-only style, as on the arc page.
    if (!text.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    return button;
}

// The text is only a placeholder: SetPicture replaces it, and the picture is scaled to the fixed
// 18 by 18.
QLabel* Picture(QWidget* parent) {
    auto* label = Label(parent, "label_icon", QStringLiteral("TextLabel"));
    label->setFixedSize(18, 18);
    label->setScaledContents(true);
    return label;
}

void SetPicture(QLabel* label, const char* resource) { label->setPixmap(QPixmap(QLatin1String(resource))); }

QGroupBox* PlainBox(QWidget* parent, const char* name) {
    auto* box = Named(new QGroupBox(parent), name);
    box->setFlat(true);
    // The sheet also reaches group boxes nested in this one.
    box->setStyleSheet(QStringLiteral("QGroupBox { border: none; margin: 0px; padding: 0px; }"));
    return box;
}

}  // namespace pageform

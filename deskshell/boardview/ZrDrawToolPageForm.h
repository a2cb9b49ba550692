#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

// The controls the drawing tool's page forms are made of, each with its
// object name, so that the pages' forms read like their designs.
namespace pageform {

QLabel* Label(QWidget* parent, const char* name, const QString& text);
QLineEdit* Field(QWidget* parent, const char* name, const QString& text);
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items);
QRadioButton* Radio(QWidget* parent, const char* name, const QString& text, bool checked);
// A tool button with the grab picture at 32 x 32 pixels.
QToolButton* GrabButton(QWidget* parent, const char* name, const QString& text);
// "label_icon": an 18 x 18 picture scaled to fit, "TextLabel" until one is set.
QLabel* Picture(QWidget* parent);
void SetPicture(QLabel* label, const char* resource);
// A box without title or border.
QGroupBox* PlainBox(QWidget* parent, const char* name);

}  // namespace pageform

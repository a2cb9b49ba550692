#pragma once

#include <QString>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// Building blocks shared by the two About forms.
namespace zrabout {

// label_icon (fixed 50 x 50, scaled contents), label_name (20 pt) and
// label_version (15 pt), both aligned left and bottom, in one row with
// spacing 12 followed by a stretch; the labels are children of `owner`.
QLayout* MakeTitleRow(QWidget* owner, QLabel*& icon, QLabel*& name, QLabel*& version);
// The row that ends both forms: a stretch and btn_ok (at least 76 x 27,
// 12 pt, the grey button style), with a top margin of 10.
QLayout* MakeOkRow(QWidget* owner, QPushButton*& ok);
// A label named `name` showing `text` in `family` (empty: the default
// family) at `points`; links open in the browser when `links` is set.
QLabel* MakeTextLabel(QWidget* owner, const char* name, const QString& text, const QString& family, int points,
                      bool links = false);

// The dark panel both forms are drawn on.
QString PanelStyle();

}  // namespace zrabout

#pragma once

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QWidget;

// The widgets of the progress and score dialog, built in code with the
// object names, sizes and style sheets of the designed form.
struct ZrAuditPreviewForm {
    QWidget* widget = nullptr;  // the top area
    QLabel* label_2 = nullptr;  // title
    QPushButton* pushButton_close = nullptr;
    QLabel* label_score = nullptr;  // the score badge
    QLabel* label_info = nullptr;   // what is happening now
    QLabel* label_item = nullptr;   // progress count, then the final score
    QPushButton* btn_state = nullptr;
    // The DFM check report of a finished run; hidden until there is one.
    QPushButton* btn_report = nullptr;
    QProgressBar* progressBar = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;

    // Lays the form out on `dialog` (783 x 525).
    void setupUi(QDialog* dialog);
};

// The badge's style sheet in the colour of its band.
const char* auditBadgeGreenStyle();
const char* auditBadgeOrangeStyle();

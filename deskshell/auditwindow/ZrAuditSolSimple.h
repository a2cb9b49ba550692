#pragma once

#include <QString>

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QCloseEvent;
class QLabel;
class QTextEdit;

// The small result dialog of items whose results are a text and a picture.
// When it was opened from the visible progress dialog, closing it asks for
// the progress dialog again.
class ZrAuditSolSimple : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT

public:
    explicit ZrAuditSolSimple(QWidget* parent = nullptr);
    ~ZrAuditSolSimple() override;

    // Shows the text and the picture file and then the dialog; the help
    // link is not shown.
    void ShowResult(const QString& text, const QString& picturePath, const QString& helpLink);
    bool ReopenPreview() const { return reopenPreview; }
    void SetReopenPreview(const bool& value) { reopenPreview = value; }

    QTextEdit* TextView() const { return label_tip; }
    QLabel* PictureView() const { return label_pic; }

Q_SIGNALS:
    void ShowAuditPreDlg();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();

    QTextEdit* label_tip = nullptr;
    QLabel* label_pic = nullptr;
    bool reopenPreview = false;
};

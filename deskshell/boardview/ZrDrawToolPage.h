#pragma once

#include <QString>
#include <QWidget>
#include <initializer_list>

#include "auditcore/workspace/ZrObserver.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/boardview/ZrWinMsg.h"

class QLabel;
class QLineEdit;
class ZrLayerref;

// What every page of the drawing tool shares: the way to the document's
// workspace through the page's bridge, the guard a handler passes before it
// acts, the lengths shown in mil or millimetres, and the cursor request to
// the board view. A page feeds one kind of the workspace's add operations;
// its fields are its whole state and reach the operation through its
// handlers.
//
// A page that grabs apertures attaches itself to the subject of the
// process-wide workspace: a pick made by any add operation of any document
// reaches every such page, and each looks only at its own document's
// workspace.
class ZrDrawToolPage : public QWidget, public ZrAttachMsg, public ZrDrawLineOperationObserver {
    Q_OBJECT
public:
    // observesPicks: attach to the process-wide subject until destruction.
    ZrDrawToolPage(QWidget* parent, bool observesPicks);
    ~ZrDrawToolPage() override;
    ZrDrawToolPage(const ZrDrawToolPage&) = delete;
    ZrDrawToolPage& operator=(const ZrDrawToolPage&) = delete;

    // Makes the page's operation current in the bridge's workspace and gives
    // it every field.
    virtual void RefreshPage() = 0;
    // Brings the length fields and their unit labels to the workspace's unit.
    virtual void ConvertUnit() {}

    // Lengths: the workspace works in millimetres; the pages show mil while
    // its unit mode is inch.
    static double MilToMM(double mil) { return mil * 25.4 / 1000; }
    static double MMToMil(double mm) { return mm * 1000 / 25.4; }
    // A field's number; 0 when the text is not one (whatever the locale).
    static double Number(const QString& text);
    static double Number(const QLineEdit* field);
    // A whole number in base 10; 0 for anything else ("22.5" included).
    static int WholeNumber(const QString& text);
    // The general form with 6 significant digits ("0.508", "20", "1e-07").
    static QString Format(double value);
    // The two numbers of a field that holds a pair (a grabbed aperture's
    // width and height) split at `separator`; false for anything else.
    static bool NumberPair(const QString& text, QChar separator, double& first, double& second);
    static QString UnitText(bool mm) { return mm ? QStringLiteral("mm") : QStringLiteral("mil"); }

Q_SIGNALS:
    // 0 asks the board view for the pointing-hand cursor, 1 for the arrow.
    void mouseChange(int type);

protected:
    // The bridge's workspace, or null.
    ZrWorkspace* Workspace() const;
    // The full guard: the workspace when it has a job with a work step and
    // a work layer, else null.
    ZrWorkspace* GuardedWorkspace() const;
    ZrLayerref* WorkLayer() const;
    // The workspace's unit mode is millimetres (false without a workspace).
    bool InMM() const;
    // A length typed in the workspace's unit, in millimetres; and back.
    double ToMM(double value) const { return InMM() ? value : MilToMM(value); }
    double FromMM(double mm) const { return InMM() ? mm : MMToMil(mm); }
    // The current operation of the bridge's workspace when it is an Op.
    template <class Op>
    Op* Current() const {
        ZrWorkspace* ws = Workspace();
        return ws ? dynamic_cast<Op*>(ws->getOperation()) : nullptr;
    }

    // When `unitLabel` disagrees with the workspace's unit mode, converts
    // every field (one number or a pair split at `separator`) to the mode's
    // unit and sets every label to it; returns whether it did. Field writes
    // send no signals: the caller gives the operation what it needs.
    bool ConvertFields(const QLabel* unitLabel, std::initializer_list<QLineEdit*> fields,
                       std::initializer_list<QLabel*> labels, QChar separator = QChar(' '));
    // Writes the text into the field without its change signals.
    static void SetQuietly(QLineEdit* field, const QString& text);

    // Set while RefreshPage runs: a handler reached from it that finds no
    // operation does not start it again.
    class RefreshScope {
    public:
        explicit RefreshScope(ZrDrawToolPage* page) : m_page(page), m_entered(!page->m_refreshing) {
            page->m_refreshing = true;
        }
        ~RefreshScope() {
            if (m_entered) m_page->m_refreshing = false;
        }
        RefreshScope(const RefreshScope&) = delete;
        RefreshScope& operator=(const RefreshScope&) = delete;
        // False when RefreshPage is already running.
        bool Entered() const { return m_entered; }

    private:
        ZrDrawToolPage* m_page;
        bool m_entered;
    };

private:
    bool m_observes;
    bool m_refreshing = false;
};

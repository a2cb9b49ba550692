#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The one class through which a host program reaches the user interface
// library: the interactive start, a headless audit run, and a few settings.
// One instance per process, a child of the Qt application object.
class BoardKitManage : public QObject {
    Q_OBJECT
public:
    // The instance; the first call prepares the data folder and switches the
    // interface to English.
    static BoardKitManage* GetInstance();

    // Interactive start: prepares the application and opens the main window
    // with the login dialog.
    void ShowNoLoginWidget();
    // Interactive start that first honours a pending update; false when the
    // updater was started instead.
    bool GetLoginWidget();
    // Headless audit of one input (an ODB++ archive, or else a Gerber file or
    // folder) with the user's own "sys.json" in the data folder, else the one
    // beside the program. The number of
    // result entries; -1 without a job, -2 without a work step, -3 when the
    // rule file is missing, unreadable or not a rule file.
    int RunNoUI(QString jobName, QString inputPath);
    // The summary of the last headless run's items and its score (see
    // ZrHeadlessRun::SummaryLines); empty before the first run.
    QStringList LastRunSummary() const { return m_lastRunSummary; }
    // The warnings of the last headless run (see ZrHeadlessRun::Warnings).
    QStringList LastRunWarnings() const { return m_lastRunWarnings; }
    // The rule file the last headless run read or looked for.
    QString LastRunRules() const { return m_lastRunRules; }
    // The stand-alone-edition flag of the application object.
    void SetAppStatus(bool standAlone);
    void SetTranslate(const QString& code);
    // Makes a document window the current one; anything else is ignored.
    void SetCurrentWidget(QWidget* w);
    // Applies the application font and style sheet; always null.
    QWidget* GetAuditWidget();
    // Always null.
    QWidget* GetMainWidget(const QString& name);

private:
    explicit BoardKitManage(QObject* parent = nullptr);

    QStringList m_lastRunSummary;
    QStringList m_lastRunWarnings;
    QString m_lastRunRules;
};

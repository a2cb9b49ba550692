#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/shell/ZrHeadlessSummary.h"

class ZrAuditItem;
class ZrWorkspace;

// The headless audit run behind BoardKitManage::RunNoUI, on any rule file and
// extraction folder. Run() does the whole run; the run's workspace and
// context stay until the object is destroyed, so that a caller may look at
// what was imported.
class ZrHeadlessRun {
public:
    // `ruleFile`: the audit rule file; `extractRoot`: the folder below which
    // an ODB++ archive is unpacked, in a fresh folder of this run.
    ZrHeadlessRun(QString jobName, QString inputPath, QString ruleFile, QString extractRoot);
    ~ZrHeadlessRun();
    ZrHeadlessRun(const ZrHeadlessRun&) = delete;
    ZrHeadlessRun& operator=(const ZrHeadlessRun&) = delete;

    // Imports the input (as an ODB++ archive, else as a Gerber file or
    // folder), names the job, runs every enabled rule and returns the number
    // of result entries; -1 without a job, -2 without a work step, -3 when the
    // rule file is missing, unreadable or not a rule file. The unpacked
    // archive is removed before it returns.
    int Run();

    ZrWorkspace* Workspace() const { return m_workspace.get(); }
    // The folder the archive was unpacked below (gone once Run returned).
    QString ExtractFolder() const { return m_runFolder.path(); }
    // The netlist that was loaded, empty when none was found.
    const QString& NetlistPath() const { return m_netlist; }
    // The run's context with the findings of every item.
    const ZrAuditContext& Context() const { return m_context; }
    // How many items ran.
    int ItemsRun() const { return m_itemsRun; }
    // The summary of the items that ran (a line each, as the result panel
    // shows them) and the score; only the score line when none ran.
    QStringList SummaryLines() const;
    // What the window would warn of after opening the same input: the files
    // that end early (without their end-of-file command), an archive read as
    // far as it was sound.
    QStringList Warnings() const;
    // The score: 100 lowered by every item's score, never below 0.
    int Score() const { return m_score; }

    // The file id of the next run's workspace: the calendar time in seconds
    // at the first call, times 8 (in 32 bits), then one more on each call.
    static unsigned NextFileId();

private:
    struct WorkspaceRelease {
        void operator()(ZrWorkspace* w) const;
    };

    // What the import reads: the input itself, or for a bundle (zip, rar,
    // 7z, iso) the first board set it holds, unpacked below the run's
    // folder; "" when a bundle holds none or cannot be unpacked.
    QString BoardSource() const;
    // The path list of a Gerber import of `source`: its layer files in
    // subfolders when it is a job folder that holds none itself.
    static std::wstring GerberPaths(const QString& source);
    void Import();
    int RunItems();
    void DeleteItems();
    void Summarise(ZrAuditItem* item);

    QString m_jobName;
    QString m_inputPath;
    QString m_ruleFile;
    std::unique_ptr<ZrWorkspace, WorkspaceRelease> m_workspace;
    QTemporaryDir m_runFolder;
    ZrAuditContext m_context;
    std::vector<ZrAuditItem*> m_items;
    QString m_netlist;
    int m_itemsRun = 0;
    std::vector<ZrHeadlessItemLine> m_summary;
    int m_score = 100;
};

#pragma once

#include <QFont>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class DeskShell;

// The user interface's application object: knows the per-user data folder
// and provisions it, holds the values the whole interface reads (DPI
// factor, version text, stand-alone flag, last history folder) and runs the
// process-wide set-up steps (diagnostic log, font, style sheet). One
// instance, a child of the Qt application object.
class ZrApp : public QObject {
    Q_OBJECT
public:
    static ZrApp* GetInstance();

    const QString& GetDataPath() const { return m_dataPath; }
    const QString& GetVersion() const { return m_version; }
    double GetDpiScale() const { return m_dpiScale; }
    // Sets the factor directly (InitScreenAndVersion measures it).
    void SetDpiScale(double factor) { m_dpiScale = factor; }
    const QString& GetHistoryPath() const { return m_historyPath; }
    bool GetAppStatus() const { return m_appStatus; }
    void SetAppStatus(bool standAlone) { m_appStatus = standAlone; }

    // Creates the data folder "$XDG_DATA_HOME/Pellora" and provisions it
    // from the program folder and the built-in files, then loads the
    // history path.
    void InitDataFolder();
    // The diagnostic log: every level, to standard error, "log.txt" in the
    // data folder (rotated at 10 MiB, one old file kept) and standard
    // output; Qt's messages go there too. Running it again changes nothing.
    void InitLog();
    // The DPI factor (the primary screen's logical dots per inch / 96, 1.0
    // without a GUI application) and the version text.
    void InitScreenAndVersion();
    // Application font "Microsoft Yahei", 9 pt (GUI applications only); the
    // constructor has put a Linux font in that name's place.
    void InitFont();
    // The built-in style sheet ":/qss/gray.css" (widget applications only).
    void InitStyleSheet();
    // The program's version text, set by the build.
    QString GetFileVersion() const;
    // Copies `name` from the program folder into the data folder when the
    // data folder lacks it and the program folder has a readable one.
    void CopyFileIfMissing(const QString& name);
    // "history_path" of basic.json, when the file can be read.
    void LoadHistoryPath();
    // Stores a new history path and writes it to basic.json; an equal path
    // (case-sensitive) changes nothing.
    void SetHistoryPath(QString path);

private:
    explicit ZrApp(QObject* parent);

    QString m_dataPath;
    QString m_version;
    double m_dpiScale = 0.0;
    bool m_appStatus = true;
    QString m_historyPath;
};

// Process-wide objects of the user interface, made when the library loads.
extern QMutex g_outputSummaryMutex;   // the layer output summary of the audit window
extern QMutex g_copperAreaMutex;      // the copper-area computation
extern QMutex g_fileCompareMutex;     // the file comparison worker
extern QList<DeskShell*> g_documentWindows;  // every document window, in creation order
extern QFont g_reportFont12;          // the DFM check report's fonts
extern QFont g_reportFont14;
extern QFont g_reportFont22;

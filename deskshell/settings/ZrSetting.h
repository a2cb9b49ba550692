#pragma once

#include <functional>

#include "deskshell/shell/ZrDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrBasicSettings;

// The general settings: the folder of output and cache files, the folder of
// stack templates, after how many days cache files are deleted, whether the
// program keeps running in the tray when its main window is closed, the
// interface language (taking effect at the next start) and whether the
// program starts when the user logs in. Every value is written to
// "basic.json" through ZrBasicSettings: the close state and the language at
// once, the folders and the days when the dialog closes after LoadSettings.
class ZrSetting : public ZrDialog {
    Q_OBJECT
public:
    explicit ZrSetting(QWidget* parent = nullptr);
    ~ZrSetting() override;

    // Fills the fields from the stored settings and marks the dialog loaded.
    void LoadSettings();
    // Whether closing the main window only hides it (the close box).
    bool GetCloseState() const;

    // Asks the user for a folder (title, start folder); "" when cancelled.
    // Tests replace it; by default it runs the folder chooser.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;
    // The program that starting at login runs; tests replace it. Default:
    // this executable.
    QString programPath;

public Q_SLOTS:
    void on_btn_change_clicked();
    void on_btn_stack_change_clicked();
    void on_checkBox_boot_clicked();
    void OnLanguageComboBox(const QString& text);
    void onStateChanged(int state);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void ChooseInto(QLineEdit* field, const QString& title);
    void ShowMessage(const QString& text);
    ZrBasicSettings Settings() const;

    QLineEdit* m_cachePath = nullptr;
    QLineEdit* m_stackPath = nullptr;
    QLineEdit* m_cacheTime = nullptr;
    QCheckBox* m_close = nullptr;
    QComboBox* m_language = nullptr;
    QCheckBox* m_boot = nullptr;
    bool m_loaded = false;
};

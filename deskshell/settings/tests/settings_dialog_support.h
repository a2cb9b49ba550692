#pragma once

// The per-user files the settings dialogs write, in the test process's own
// XDG folders: "basic.json" of the network facade's data folder and the
// autostart entry of the configuration folder.

#include <QDir>
#include <QFile>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include "deskshell/impedance/tests/impedance_test_support.h"
#include "deskshell/net/ZrNetConnect.h"
#include "platform/AutoStart.h"

inline QString SettingsDataFolder() {
    return ZrNetConnect::GetInstance()->GetAppDataPath();
}

inline QString SettingsBasicFile() {
    return SettingsDataFolder() + QStringLiteral("/basic.json");
}

inline QString AutostartFolder() {
    return QString::fromStdString(platform::AutoStart::DefaultFolder());
}

inline QString AutostartEntry() {
    return AutostartFolder() + QStringLiteral("/Pellora.desktop");
}

// Each test starts with "basic.json" holding an empty object and without an autostart entry.
class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(SettingsDataFolder());
        WriteBytes(SettingsBasicFile(), "{}");
        ClearAutostart();
    }
    void TearDown() override {
        QFile::remove(SettingsBasicFile());
        ClearAutostart();
    }
    static void ClearAutostart() {
        QFile::remove(AutostartFolder());  // when a test made it a file
        QDir(AutostartFolder()).removeRecursively();
    }
};

// A picture of the widget in the test program's screenshot folder.
inline void SaveSettingsScreenshot(QWidget& widget, const QString& name) {
    EXPECT_TRUE(widget.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + "/" + name + ".png"));
}

#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <memory>

#include "deskshell/settings/QShortcutManagement.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/tests/shell_test_support.h"

// Each test starts without a user shortcut file in the data folder.
class ShortcutFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZrApp::GetInstance()->InitDataFolder();
        m_path = QShortcutManagement::UserFilePath();
        QFile::remove(m_path);
    }
    void TearDown() override { QFile::remove(m_path); }

    // Writes the user's file as it stands in `text`.
    void WriteUserFile(const QByteArray& text) {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A value of the user's file as stored text (QStringList joined by ",").
    QString Stored(const char* key) const {
        QSettings file(m_path, QSettings::IniFormat);
        const QVariant v = file.value(QString::fromLatin1(key));
        return v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    }
    bool Has(const char* key) const {
        QSettings file(m_path, QSettings::IniFormat);
        return file.contains(QString::fromLatin1(key));
    }

    QString m_path;
};

// Answers the next message box that appears with `button` and keeps its text.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) : m_button(button) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { TryAnswer(); });
        m_timer.start();
    }
    int Asked() const { return m_asked; }
    const QString& LastText() const { return m_text; }

private:
    void TryAnswer() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || !box->button(m_button)) continue;
            m_text = box->text();
            ++m_asked;
            box->button(m_button)->click();
            return;
        }
    }

    QMessageBox::StandardButton m_button;
    QTimer m_timer;
    int m_asked = 0;
    QString m_text;
};

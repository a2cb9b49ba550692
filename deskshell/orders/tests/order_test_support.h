#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include "deskshell/auditwindow/ZrNetOrderRecords.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/orders/OrderMessage.h"
#include "deskshell/orders/ZrPCBParam.h"

// A test emitter of the valuation form, as the result panel connects it.
class FakeValuationPanel : public QObject {
    Q_OBJECT
public:
    void Value(ZrNetOrderInfoData* form) { Q_EMIT UpdateValueParam(form); }
Q_SIGNALS:
    void UpdateValueParam(ZrNetOrderInfoData* form);
};

// A picture of `widget` in the test's screenshot folder.
inline void SaveOrderScreenshot(QWidget* widget, const QString& name) {
    widget->grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + "/" + name + ".png");
}

// Records the order messages instead of running the modal box.
class OrderMessages {
public:
    OrderMessages() {
        m_previous = zrorders::SetOrderMessageSink([this](const QString& text) { texts.append(text); });
    }
    ~OrderMessages() { zrorders::SetOrderMessageSink(m_previous); }
    OrderMessages(const OrderMessages&) = delete;
    OrderMessages& operator=(const OrderMessages&) = delete;

    QStringList texts;

private:
    zrorders::MessageSink m_previous;
};

// An order dialog whose data folder is a fresh temporary folder.
class OrderDialogTest : public ::testing::Test {
protected:
    OrderDialogTest() {
        winMsg.dataDir = dataDir.path();
        winMsg.dpiFactor = 1.0;
        dialog.SetWinMsg(&winMsg);
    }

    QString UserFile() const { return dataDir.path() + "/parameters.json"; }

    void WriteFile(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QByteArray ReadBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QJsonObject ReadJson(const QString& path) { return QJsonDocument::fromJson(ReadBytes(path)).object(); }

    static void Screenshot(QWidget* widget, const QString& name) { SaveOrderScreenshot(widget, name); }

    QTemporaryDir dataDir;
    ZrWinMsg winMsg;
    OrderMessages messages;
    ZrPCBParam dialog;
};

#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrHistoryFile.h"
#include "deskshell/shell/ZrRecentlyFile.h"

// The recent-file object on an empty list, with a folder of design files.
class RecentFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZrApp::GetInstance()->InitDataFolder();
        history = ZrRecentlyFile::HistoryFilePath();
        ASSERT_FALSE(history.isEmpty());
        QFile::remove(history);
        recent = ZrRecentlyFile::GetInstance();
        recent->LoadHistory();
        ASSERT_TRUE(designs.isValid());
    }

    // Creates the files (paths relative to the designs folder) and returns
    // their URLs in the given order.
    QList<QUrl> Files(const QStringList& names) const
    {
        QList<QUrl> urls;
        for (const QString& name : names) {
            const QString path = designs.filePath(name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("G04 design*\n");
            urls.append(QUrl::fromLocalFile(path));
        }
        return urls;
    }
    QString Folder(const QString& name) const { return QDir(designs.filePath(name)).absolutePath(); }

    // The entries the file on disk holds.
    QList<ZrRecentEntry> Stored() const
    {
        QFile f(history);
        return f.open(QIODevice::ReadOnly) ? zrhistory::Decode(f.readAll()) : QList<ZrRecentEntry>();
    }
    static QStringList PathsOf(const QList<ZrRecentEntry>& entries)
    {
        QStringList paths;
        for (const ZrRecentEntry& e : entries) paths.append(e.path);
        return paths;
    }
    // The paths the last UpdateFileList announced.
    static QStringList LastAnnounced(const QSignalSpy& spy)
    {
        return spy.isEmpty() ? QStringList() : spy.last().at(0).toStringList();
    }

    ZrRecentlyFile* recent = nullptr;
    QString history;
    QTemporaryDir designs;
};

#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <string>

#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLoadJobThread.h"

// Hand-written design files for the loading tests.
namespace loadfix {

inline void WriteText(const QString& path, const char* text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

// A 2 x 1.5 inch board: top and bottom copper with a pad each, an outline
// and an Excellon drill file, all in `folder`. Without the outline when
// `outline` is false.
inline void WriteTwoLayerSet(const QString& folder, bool outline = true) {
    QDir().mkpath(folder);
    WriteText(folder + "/demo.gtl",
              "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11R,0.0600X0.0600*%\n"
              "D10*\nX1000Y1000D02*\nX15000Y1000D01*\nD11*\nX5000Y5000D03*\nM02*\n");
    WriteText(folder + "/demo.gbl",
              "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11C,0.0600*%\n"
              "D10*\nX1000Y12000D02*\nX15000Y12000D01*\nD11*\nX5000Y5000D03*\nM02*\n");
    if (outline)
        WriteText(folder + "/demo.gko",
                  "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\n"
                  "X0Y0D02*\nX20000Y0D01*\nX20000Y15000D01*\nX0Y15000D01*\nX0Y0D01*\nM02*\n");
    WriteText(folder + "/demo.drl", "M48\nINCH\nT1C0.0300\n%\nT1\nX0.5Y0.5\nM30\n");
}

inline QList<QUrl> FileUrls(const QString& folder, const QStringList& names) {
    QList<QUrl> urls;
    for (const QString& n : names) urls << QUrl::fromLocalFile(folder + "/" + n);
    return urls;
}

inline QList<QUrl> SetUrls(const QString& folder) {
    return FileUrls(folder, {"demo.gtl", "demo.gbl", "demo.gko", "demo.drl"});
}

// A loading thread whose upload, day and cache folder the test sets.
class ScriptedLoadThread : public ZrLoadJobThread {
public:
    using ZrLoadJobThread::ZrLoadJobThread;
    int uploadCode = 1;
    QString uploadMd5;
    QString designType;
    QDate day = QDate(2021, 6, 5);
    QString cache;
    int uploads = 0;

protected:
    int UpLoadFile(const QString&, QString& md5, QString& type) override {
        ++uploads;
        md5 = uploadMd5;
        type = designType;
        return uploadCode;
    }
    QDate Today() const override { return day; }
    QString CachePath() const override { return cache; }
};

// A board view whose loading threads are scripted and whose context menu
// only counts.
class ScriptedView : public ZrGLWidget {
public:
    int uploadCode = 1;
    QString uploadMd5;
    QString designType;
    QString cache;
    int menus = 0;
    int threads = 0;

protected:
    ZrLoadJobThread* CreateLoadThread() override {
        auto* t = new ScriptedLoadThread(this);
        t->uploadCode = uploadCode;
        t->uploadMd5 = uploadMd5;
        t->designType = designType;
        t->cache = cache;
        // Connected before the thread starts, so no code is missed.
        connect(t, &ZrLoadJobThread::ConvertCount, this, [this](int c) { codes << c; });
        ++threads;
        return t;
    }
    void PopupMenu(const QPoint&) override { ++menus; }
    void ShowConvertMessage(const QString& text, int width) override { messages << qMakePair(text, width); }

public:
    QList<QPair<QString, int>> messages;
    QList<int> codes;
};

}  // namespace loadfix

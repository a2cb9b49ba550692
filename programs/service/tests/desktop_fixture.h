#pragma once

// What the desktop tests against the local service share: free ports, the
// shown top-level window of a kind, the program folder's service beside the
// test program, and pictures of the main window with its board view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>

#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrGLWidget.h"

namespace desktopfix {

inline int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

template <class T>
T* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w))
            if (found->isVisible()) return found;
    return nullptr;
}

// The interactive start takes the service from its own folder: the program
// folder's service stands beside this test program as a link (the service
// finds its folder through the link's target).
inline void LinkServiceBesideTest() {
    const QString link = QCoreApplication::applicationDirPath() + "/PelloraService";
    const QString target = QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/PelloraService";
    if (QFileInfo(link).symLinkTarget() == target) return;
    // Made under a name of its own (a folder beside it), then put in place.
    const QTemporaryDir partialDir(link + ".link-XXXXXX");
    ASSERT_TRUE(partialDir.isValid());
    const QString partial = partialDir.path() + "/PelloraService";
    ASSERT_TRUE(QFile::link(target, partial));
    ASSERT_EQ(std::rename(partial.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
}

// How many colours the picture holds (a drawn board: its layers' colours;
// an empty view: its background alone).
inline int Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return colours.size();
}

// The window's picture with the board view's last frame where the view
// stands (the view paints through a window of its own).
inline QImage Picture(QWidget* window, ZrGLWidget* view) {
    QImage shot = window->grab().toImage();
    if (view && view->isVisible()) {
        QPainter painter(&shot);
        const QImage frame = view->BoardWindow()->Frame();
        painter.drawImage(view->mapTo(window, QPoint(0, 0)), frame.scaled(view->size() * shot.devicePixelRatio()));
    }
    return shot;
}

}  // namespace desktopfix

#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Collects the pages a dialog opens in the system browser, as the URL
// handler of QDesktopServices.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void Open(const QUrl& url) { urls.append(url); }
};

#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>

#include "deskshell/shell/ZrBasicSettings.h"

// The process-wide table of the web pages the user interface opens: callers
// ask for a page by its link index. Each link is a fixed path on one of six
// web sites whose base addresses the deployment sets in basic.json. The
// table also answers which usage operation opening a link counts as, which
// site code goes with a link, and the state of a link's host in the host
// list.
class zrWebSiteMangement : public QObject {
    Q_OBJECT
public:
    // The one table, built on first use from the settings of the data
    // folder; it lives until the process ends.
    static zrWebSiteMangement* GetInstance();

    // A table on the given sites (the one of GetInstance reads them from
    // basic.json).
    explicit zrWebSiteMangement(const ZrWebSites& sites);

    // The address of link `index`; "" for an index without a link and for a
    // link whose site has no base address.
    QString GetUrl(int index) const;
    // The usage operation id opening link `index` counts as; -1 for links
    // that count as none.
    int GetOperationId(int index) const;
    // 354 for an empty URL or one containing the PCB order site's host
    // (case-sensitive), otherwise 124.
    int GetSiteCode(const QString& url) const;
    // The state of the first host-list entry whose host equals the URL's
    // host, letter case aside; 0 for an empty URL or an unlisted host.
    int GetHostState(const QString& url);
    // Empties the host list.
    void ClearHosts();
    // Appends a host entry; the host list starts empty.
    void AddHost(const QString& host, int state);

private:
    QList<QPair<QString, int>> m_links;
    QString m_orderHost;
    QList<QPair<QString, int>> m_hosts;
    QMutex m_hostMutex;
};

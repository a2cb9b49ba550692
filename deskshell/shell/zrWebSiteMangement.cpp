#include "deskshell/shell/zrWebSiteMangement.h"

#include <QMutexLocker>
#include <QUrl>

namespace {

enum class Site { PcbOrder, Product, Forum, Portal, Shop, Assembly };

struct Link {
    Site site;
    const char* path;  // path and query on the site
};

// The links in index order.
const Link kLinks[] = {
    {Site::PcbOrder, "/account/order/"},        // 0 the user's PCB orders
    {Site::PcbOrder, "/quote.html?ref=helper"},  // 1 PCB quotation
    {Site::Product, "/service_support"},        // 2 service and support
    {Site::Forum, "/zhuti_dfm_1.html"},         // 3 the product's forum board
    {Site::PcbOrder, "/quote.html?ref=helper"},  // 4 PCB quotation (prototype order)
    {Site::Shop, "/"},                          // 5 shop home
    {Site::Assembly, "/online.html"},           // 6 SMT assembly quotation
    {Site::Portal, "/"},                        // 7 portal home
    {Site::Portal, "/kf/"},                     // 8 customer service
    {Site::PcbOrder, "/account/order/"},        // 9 order management
    {Site::Shop, "/bom.html"},                  // 10 BOM quotation
    {Site::Shop, "/users/myorder.html"},        // 11 shop order management
    {Site::PcbOrder, "/account/index/helper"},  // 12 user home page
    {Site::Product, "/activity/personal"},      // 13 promotion and personal activity
    {Site::Shop, "/search/"},                   // 14 part search
    {Site::Shop, "/cart.html"},                 // 15 shopping cart
    {Site::PcbOrder, "/stencil/quote.html"},    // 16 stencil quotation
};

// Link index -> usage operation id.
const QPair<int, int> kOperations[] = {{4, 33}, {5, 34}, {6, 35}, {9, 48}, {10, 49},
                                       {11, 50}, {12, 47}, {13, 53}, {16, 55}};

constexpr int kOrderSiteCode = 354;
constexpr int kOtherSiteCode = 124;

QString BaseOf(const ZrWebSites& sites, Site site)
{
    switch (site) {
    case Site::PcbOrder: return sites.pcbOrder;
    case Site::Product: return sites.product;
    case Site::Forum: return sites.forum;
    case Site::Portal: return sites.portal;
    case Site::Shop: return sites.shop;
    case Site::Assembly: return sites.assembly;
    }
    return QString();
}

// The base address without trailing slashes, so that base and path join
// with one slash.
QString TrimmedBase(QString base)
{
    base = base.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

}  // namespace

zrWebSiteMangement* zrWebSiteMangement::GetInstance()
{
    static zrWebSiteMangement* instance = new zrWebSiteMangement(ZrBasicSettings().GetWebSites());
    return instance;
}

zrWebSiteMangement::zrWebSiteMangement(const ZrWebSites& sites)
{
    int index = 0;
    for (const Link& link : kLinks) {
        const QString base = TrimmedBase(BaseOf(sites, link.site));
        m_links.append({base.isEmpty() ? QString() : base + QLatin1String(link.path), index++});
    }
    m_orderHost = QUrl(TrimmedBase(sites.pcbOrder)).host();
}

QString zrWebSiteMangement::GetUrl(int index) const
{
    for (const auto& link : m_links)
        if (link.second == index) return link.first;
    return QString();
}

int zrWebSiteMangement::GetOperationId(int index) const
{
    for (const auto& op : kOperations)
        if (op.first == index) return op.second;
    return -1;
}

int zrWebSiteMangement::GetSiteCode(const QString& url) const
{
    if (url.isEmpty()) return kOrderSiteCode;
    // Without a configured order site no address is on it.
    if (!m_orderHost.isEmpty() && url.contains(m_orderHost, Qt::CaseSensitive)) return kOrderSiteCode;
    return kOtherSiteCode;
}

int zrWebSiteMangement::GetHostState(const QString& url)
{
    if (url.isEmpty()) return 0;
    QMutexLocker lock(&m_hostMutex);
    const QString host = QUrl(url, QUrl::TolerantMode).host(QUrl::FullyDecoded);
    for (const auto& entry : m_hosts)
        if (entry.first.compare(host, Qt::CaseInsensitive) == 0) return entry.second;
    return 0;
}

void zrWebSiteMangement::ClearHosts()
{
    QMutexLocker lock(&m_hostMutex);
    m_hosts.clear();
}

void zrWebSiteMangement::AddHost(const QString& host, int state)
{
    QMutexLocker lock(&m_hostMutex);
    m_hosts.append({host, state});
}

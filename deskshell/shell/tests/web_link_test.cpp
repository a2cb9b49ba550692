/*
 * Checks how link numbers turn into addresses, how addresses are sorted into site codes, and how
 * host states are looked up. Most tests build a table of their own from example sites, so they
 * need no settings and share no host list. The last one goes through the process-wide instance,
 * whose addresses come from the settings file, and therefore has to write that file first.
 */
#include <gtest/gtest.h>

#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/zrWebSiteMangement.h"
#include "deskshell/shell/tests/shell_test_support.h"

namespace {

ZrWebSites ExampleSites()
{
    ZrWebSites s;
    s.pcbOrder = QStringLiteral("https://pcb.example.com");
    s.product = QStringLiteral("https://dfm.example.com/");
    s.forum = QStringLiteral("https://forum.example.org");
    s.portal = QStringLiteral("https://news.example.org");
    s.shop = QStringLiteral("https://parts.example.net");
    s.assembly = QStringLiteral("https://smt.example.net");
    return s;
}

}  // namespace

TEST(WebLinkTable, LinksAreTheSiteAddressesWithTheirFixedPaths)
{
    const zrWebSiteMangement table(ExampleSites());
    // Links 0 and 9 share an address, as do 1 and 4, yet only 9 and 4 carry an operation id, so
    // the id has to be found by index and not by address. Index 17 is the first past the end; like
    // -1 and 1000 it gives an empty address and -1.
    const struct {
        int index;
        const char* url;
        int operation;
    } cases[] = {
        {0, "https://pcb.example.com/account/order/", -1},
        {1, "https://pcb.example.com/quote.html?ref=helper", -1},
        {2, "https://dfm.example.com/service_support", -1},
        {3, "https://forum.example.org/zhuti_dfm_1.html", -1},
        {4, "https://pcb.example.com/quote.html?ref=helper", 33},
        {5, "https://parts.example.net/", 34},
        {6, "https://smt.example.net/online.html", 35},
        {7, "https://news.example.org/", -1},
        {8, "https://news.example.org/kf/", -1},
        {9, "https://pcb.example.com/account/order/", 48},
        {10, "https://parts.example.net/bom.html", 49},
        {11, "https://parts.example.net/users/myorder.html", 50},
        {12, "https://pcb.example.com/account/index/helper", 47},
        {13, "https://dfm.example.com/activity/personal", 53},
        {14, "https://parts.example.net/search/", -1},
        {15, "https://parts.example.net/cart.html", -1},
        {16, "https://pcb.example.com/stencil/quote.html", 55},
        {17, "", -1},
        {-1, "", -1},
        {1000, "", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.GetUrl(c.index), QLatin1String(c.url)) << c.index;
        EXPECT_EQ(table.GetOperationId(c.index), c.operation) << c.index;
    }
}

TEST(WebLinkTable, SitesWithoutAnAddressGiveNoLinks)
{
    ZrWebSites sites;
    sites.shop = QStringLiteral("https://parts.example.net");
    // The order host is empty here. Every string contains the empty string, so without the check
    // for an empty host in GetSiteCode each address would count as the order site.
    const zrWebSiteMangement table(sites);
    EXPECT_EQ(table.GetUrl(0), QString());
    EXPECT_EQ(table.GetUrl(10), QStringLiteral("https://parts.example.net/bom.html"));
    EXPECT_EQ(table.GetOperationId(9), 48) << "operations do not depend on the addresses";
    // Without an order site no address is on it.
    EXPECT_EQ(table.GetSiteCode(QStringLiteral("https://anything.example/")), 124);
    EXPECT_EQ(table.GetSiteCode(QString()), 354);
}

// The code comes from a case-sensitive search for the order host in the whole text, not from
// comparing hosts. The login address gives 354 because pcb.example.com stands in its query, and
// the upper-case form gives 124. An empty address counts as the order site.
TEST(WebLinkTable, SiteCodeTellsTheOrderSiteFromTheOthers)
{
    const zrWebSiteMangement table(ExampleSites());
    const struct {
        const char* url;
        int code;
    } cases[] = {
        {"", 354},
        {"https://pcb.example.com/account/order/", 354},
        {"https://login.example.com/?next=https://pcb.example.com/x", 354},
        {"https://parts.example.net/cart.html", 124},
        {"https://PCB.EXAMPLE.COM/", 124},
    };
    for (const auto& c : cases) EXPECT_EQ(table.GetSiteCode(QLatin1String(c.url)), c.code) << c.url;
}

TEST(WebLinkTable, HostStateIgnoresLetterCaseAndEndsWithClearHosts)
{
    zrWebSiteMangement table(ExampleSites());
    EXPECT_EQ(table.GetHostState(QStringLiteral("https://pcb.example.com/")), 0) << "the list starts empty";
    table.AddHost(QStringLiteral("pcb.example.com"), 1);
    table.AddHost(QStringLiteral("parts.example.net"), 2);
    // The same host again in other letters: entries are searched in the order added and the first
    // match wins, so the state stays 1 and 5 is never returned.
    table.AddHost(QStringLiteral("PCB.example.com"), 5);
    const struct {
        const char* url;
        int state;
    } cases[] = {
        {"", 0},
        {"https://PCB.Example.COM/account/order/", 1},
        {"https://parts.example.net/bom.html?x=1", 2},
        {"https://p%61rts.example.net/", 2},
        {"https://forum.example.org/", 0},
        {"not a url at all", 0},
    };
    // Hosts are compared after percent-decoding, so p%61rts becomes parts and finds state 2. Text
    // without a host matches no entry and gives 0.
    for (const auto& c : cases) EXPECT_EQ(table.GetHostState(QLatin1String(c.url)), c.state) << c.url;

    table.ClearHosts();
    for (const auto& c : cases) EXPECT_EQ(table.GetHostState(QLatin1String(c.url)), 0) << c.url;
}

// The only test of this program that makes the process-wide table.
TEST(WebLinkTable, ProcessTableReadsTheSiteAddressesFromTheSettings)
{
    ZrApp* app = ZrApp::GetInstance();
    app->InitDataFolder();
    QJsonObject sites;
    sites.insert(QStringLiteral("pcb_order"), QStringLiteral("https://orders.example.com"));
    sites.insert(QStringLiteral("shop"), QStringLiteral("https://shop.example.com"));
    QJsonObject keys;
    keys.insert(QStringLiteral("web_sites"), sites);
    // Must come before the first GetInstance() call, because the table reads the addresses once,
    // when it is made, and keeps them for the rest of the process.
    ASSERT_TRUE(ZrBasicSettings(app->GetDataPath()).Write(keys));

    zrWebSiteMangement* table = zrWebSiteMangement::GetInstance();
    EXPECT_EQ(table, zrWebSiteMangement::GetInstance());
    EXPECT_EQ(table->GetUrl(9), QStringLiteral("https://orders.example.com/account/order/"));
    EXPECT_EQ(table->GetUrl(15), QStringLiteral("https://shop.example.com/cart.html"));
    EXPECT_EQ(table->GetUrl(2), QString()) << "a site the settings leave out has no links";
    // Links 4 and 5 lead to the order site and the shop, so the order host must have come from the
    // settings too.
    EXPECT_EQ(table->GetSiteCode(table->GetUrl(4)), 354);
    EXPECT_EQ(table->GetSiteCode(table->GetUrl(5)), 124);
}

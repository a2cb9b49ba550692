#pragma once

// Fixture of the web-shop tests of the BOM analysis window: the network
// facade against the loopback service (dispatch and upload servers), a shop
// on 127.0.0.1 over TLS, the shop's settings in the service settings file,
// the shop's web pages on a site that receives no traffic, and the pages
// the window opens caught through QDesktopServices.
#include <QDesktopServices>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QUrl>

#include "deskshell/bom/tests/bom_check_fixture.h"
#include "deskshell/net/tests/facade_test_support.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/zrPushButton.h"
#include "deskshell/shell/zrWebSiteMangement.h"

inline const QString kShopKey = QStringLiteral("5hK2qW9xB7mN4pL8vR3tY6uJ1cF0dZaE");
inline const QString kShopSite = QStringLiteral("https://shop.example.test");

// Keeps every URL handed to QDesktopServices::openUrl.
class BomPageCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

// Answers the "Order Online" question: types `typed` into its box (through
// the keyboard, so the box's validator applies) and accepts, or cancels.
class PurchaseSetsAnswerer {
public:
    explicit PurchaseSetsAnswerer(const QString& typed, bool accept = true, const QString& shot = QString())
        : m_typed(typed), m_accept(accept), m_shot(shot)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    int asked = 0;
    QString title;
    QString label;

private:
    void answer()
    {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++asked;
        title = dialog->windowTitle();
        label = dialog->labelText();
        EXPECT_EQ(dialog->textValue(), "10");
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, m_typed);
        if (!m_shot.isEmpty())
            BomCheckParts::saveShot(*dialog, m_shot);
        if (m_accept)
            dialog->accept();
        else
            dialog->reject();
    }
    QString m_typed;
    bool m_accept;
    QString m_shot;
    QTimer m_timer;
};

class BomShopTest : public FacadeFixture {
protected:
    static void SetUpTestSuite()
    {
        // The web-link table is read once per process, before the facade
        // (which asks it for a link) exists.
        ZrApp* app = ZrApp::GetInstance();
        app->InitDataFolder();
        QJsonObject sites;
        sites.insert(QStringLiteral("shop"), kShopSite);
        sites.insert(QStringLiteral("pcb_order"), QStringLiteral("https://pcb.example.test"));
        QJsonObject keys;
        keys.insert(QStringLiteral("web_sites"), sites);
        ASSERT_TRUE(ZrBasicSettings(app->GetDataPath()).Write(keys));
        zrWebSiteMangement::GetInstance();
    }

    void SetUp() override
    {
        FacadeFixture::SetUp();
        const LoopbackHttp& kit = LoopbackHttp::Get();
        if (!kit.Ok())
            GTEST_SKIP() << kit.Ca().Error().toStdString();
        shop = kit.TrustedServer();
        writeShopSettings(shop->BaseUrl(), kit.Ca().CaCertificatePath());
        zrWebSiteMangement::GetInstance()->ClearHosts();
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &pages, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &pages, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &pages, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("javascript"), &pages, "open");
        bridge.appDir = dir();
        bridge.dataDir = dir();
        window = std::make_unique<zrBomFileAnalysis>();
        window->winMsg = &bridge;
        window->usageRecorder = [](const ZrOperationInfo&) {};
        window->uploadStarter = [](const QString&, int, int) {};
        QDir(serviceFolder()).removeRecursively();
        // Logged out, and without the user id an earlier login left.
        ASSERT_EQ(LogInUser(UserData("")), 0);
        Net()->SetLoginState(0);
    }
    void TearDown() override
    {
        window.reset();
        for (const char* scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        zrWebSiteMangement::GetInstance()->ClearHosts();
        FacadeFixture::TearDown();
    }

    QString dir() const { return m_dir.path(); }
    // The shop's host, key and CA bundle in the service settings file.
    void writeShopSettings(const QString& host, const QString& caBundle)
    {
        WriteIni(m_http.BaseUrl(), "shop_api_host=" + host + "\nshop_sign_key=" + kShopKey + "\nca_bundle=" +
                                       caBundle + "\n");
    }
    void writeRulesFile(const QByteArray& text) { WriteFileBytes(dir() + "/sys.json", text); }
    // Designator, two part numbers, value and footprint, mapped as the user
    // would map them through the header combos.
    void loadShopBom(bool show = true)
    {
        const QString file = dir() + "/shop.csv";
        WriteFileBytes(file, "Ref,PN one,PN two,Val,Case,Qty\n"
                             "R1,XQ-1001,,RES 10K 1%,0603,1\n"
                             "R2,,PN-2B,RES 22K 5%,0603,1\n"
                             "R3,,,,SOT 23,1\n"
                             "R4,,,,,1\n"
                             "C5,XQ-2002,,CAP 100NF 50V,0402,1\n");
        window->loadFile(file);
        ASSERT_EQ(window->ui()->tableWidgetExcelDisplay->rowCount(), 6);
        const char* names[] = {"Designator", "Partnumber 1", "Partnumber 2", "Value", "Footprint", "Quantity"};
        for (int c = 0; c < 6; ++c)
            window->currentColTextChanged(c, QLatin1String(names[c]));
        if (show)
            BomCheckParts::showLaidOut(*window);
    }
    static Json::Value UserData(const char* userId)
    {
        Json::Value data(Json::objectValue);
        if (*userId)
            data["usernum"] = userId;
        return data;
    }
    static ServiceEnvelope LastEnvelope(const std::vector<netkit::DispatchCall>& calls)
    {
        ServiceEnvelope request;
        if (!calls.empty())
            request.FromJson(calls.back().argument);
        return request;
    }
    QList<netkit::HttpRequest> cartRequests() const
    {
        QList<netkit::HttpRequest> list;
        for (const netkit::HttpRequest& request : shop->Requests())
            if (request.Path() == "/capi/getCartGoodsNum")
                list << request;
        return list;
    }
    QString countText() const { return window->ui()->pushButtonShopping->GetLabel(1)->text(); }
    QString serviceFolder() const { return Net()->GetAppDataPath() + "/service"; }
    // The order folders left in the service folder.
    QStringList orderFolders() const { return QDir(serviceFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    std::unique_ptr<netkit::HttpTestServer> shop;
    BomPageCatcher pages;
    ZrWinMsg bridge;
    std::unique_ptr<zrBomFileAnalysis> window;
};

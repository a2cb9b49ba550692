// The analysis window and the web shop against the loopback kit: a shop on
// 127.0.0.1 over TLS with the test CA (named by "ca_bundle"), the service's
// dispatch and upload servers, a real login, and the pages the window opens
// caught through QDesktopServices.
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QUrlQuery>

#include "deskshell/bom/tests/bom_shop_fixture.h"
#include "deskshell/testsupport/HeldHttpAnswer.h"
#include "platform/testsupport/TestWorkbooks.h"

namespace {

// The signature as the shop computes it.
QString ShopSign(const QString& name, const QString& value)
{
    // For name "partnum" and value "PN-1" the hashed text is "partnum=PN-1&key=" followed by the
    // key, in UTF-8. The result is 64 upper-case hex digits, and a lower-case digest would not
    // match.
    const QByteArray text = (name + "=" + value + "&key=" + kShopKey).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().toUpper());
}

// The keys of a request body in their order, with the values.
QList<QPair<QString, QString>> BodyFields(const QByteArray& body)
{
    // A body that isn't a JSON object gives an empty list, and a value that isn't a string gives
    // an empty string, so both show up as mismatches in the caller.
    QList<QPair<QString, QString>> fields;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // QJsonObject sorts its keys; the order is read from the text itself.
    for (const QString& key : object.keys())
        fields.append({key, object.value(key).toString()});
    // Sorts by where each quoted key stands in the raw text. In {"partnum":"A","sign":"B"} the
    // first key is found at 1 and the second at 15, so partnum comes first.
    std::sort(fields.begin(), fields.end(), [&](const auto& a, const auto& b) {
        return body.indexOf("\"" + a.first.toUtf8() + "\"") < body.indexOf("\"" + b.first.toUtf8() + "\"");
    });
    return fields;
}

// Requires exactly two fields, the named value first and its signature second, sent over TLS. The
// ASSERT on the count returns from this helper only, which protects the indexing below, while the
// calling test continues.
void ExpectSignedBody(const netkit::HttpRequest& request, const QString& name, const QString& value)
{
    EXPECT_TRUE(request.tls);
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    const QList<QPair<QString, QString>> fields = BodyFields(request.body);
    ASSERT_EQ(fields.size(), 2) << request.body.toStdString();
    EXPECT_EQ(fields[0].first, name);
    EXPECT_EQ(fields[0].second, value);
    EXPECT_EQ(fields[1].first, "sign");
    EXPECT_EQ(fields[1].second, ShopSign(name, value));
}

}  // namespace

TEST_F(BomShopTest, LookupSendsASignedPartNumberAndReadsTheReply)
{
    struct Case {
        const char* name;
        QByteArray reply;
        int code;
        const char* package;
        const char* description;
    };
    // The code is 0 on success, -2 for an empty reply, -3 for JSON without error_code, and
    // otherwise the shop's own number. The two texts change only when the code is 0 and data is
    // present: the 40001 case carries an encap that must be ignored.
    const Case cases[] = {
        {"found", R"({"error_code":0,"data":{"encap":"0603","goods_desc":"10k 1% resistor"}})", 0, "0603",
         "10k 1% resistor"},
        {"empty reply", "", -2, "kept", "kept"},
        {"no error_code", R"({"msg":"busy"})", -3, "kept", "kept"},
        {"found without data", R"({"error_code":0})", 0, "kept", "kept"},
        {"shop's own code", R"({"error_code":40001,"data":{"encap":"0402"}})", 40001, "kept", "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shop->SetReply("/capi/packageinfo", AnswerWith(c.reply));
        std::string package = "kept";
        std::string description = "kept";
        // The server keeps its requests across the rounds, so each round is measured against the
        // count before it.
        const int before = shop->Requests().size();
        // The Ω makes the signature depend on the encoding: body and hash must both use the UTF-8
        // bytes.
        EXPECT_EQ(onSearchPartNumber("XQ-77 Ω", package, description), c.code);
        EXPECT_EQ(package, c.package);
        EXPECT_EQ(description, c.description);
        ASSERT_EQ(shop->Requests().size(), before + 1);
        const netkit::HttpRequest request = shop->Requests().last();
        EXPECT_EQ(request.Path(), "/capi/packageinfo");
        ExpectSignedBody(request, "partnum", QString::fromUtf8("XQ-77 Ω"));
    }
    std::string package;
    std::string description;
    const int before = shop->Requests().size();
    // An empty part number is turned down with -1 before anything is sent, as the unchanged
    // request count shows.
    EXPECT_EQ(onSearchPartNumber("", package, description), -1);
    EXPECT_EQ(shop->Requests().size(), before);
}

TEST_F(BomShopTest, OnlyTheCasOfTheBundleAreTrusted)
{
    const netkit::TestCa& ca = LoopbackHttp::Get().Ca();
    // This server presents a certificate from the second test CA, while the settings written below
    // still name the first CA's bundle.
    auto stranger = LoopbackHttp::Get().Server(ca.OtherServerCertificatePath(), ca.OtherServerKeyPath());
    stranger->SetReply("/capi/packageinfo", AnswerWith(R"({"error_code":0,"data":{"encap":"0805"}})"));
    writeShopSettings(stranger->BaseUrl(), ca.CaCertificatePath());
    std::string package = "kept";
    std::string description;
    EXPECT_EQ(onSearchPartNumber("PN-1", package, description), -2);
    EXPECT_EQ(package, "kept");
    // The connection fails before any HTTP request is sent, so the server has nothing recorded and
    // the caller sees -2, as for an empty reply.
    EXPECT_TRUE(stranger->Requests().isEmpty());
    // The bundle replaces the trusted roots: with the other CA in it the
    // same server is trusted, and the test CA's shop no longer is.
    writeShopSettings(stranger->BaseUrl(), ca.OtherCaCertificatePath());
    // Only the settings file changed since the failed lookup, so a lookup must use the settings as
    // they are when it is called.
    EXPECT_EQ(onSearchPartNumber("PN-1", package, description), 0);
    EXPECT_EQ(package, "0805");
    writeShopSettings(shop->BaseUrl(), ca.OtherCaCertificatePath());
    EXPECT_EQ(onSearchPartNumber("PN-1", package, description), -2);
    // A bundle that doesn't exist makes the lookup fail instead of falling back to other roots.
    writeShopSettings(shop->BaseUrl(), dir() + "/missing.pem");
    EXPECT_EQ(onSearchPartNumber("PN-1", package, description), -2);
    EXPECT_TRUE(shop->Requests().isEmpty());
}

TEST_F(BomShopTest, FullCheckLooksPartsUpOnTheWorker)
{
    // Turns on the check that looks part numbers up in the shop.
    writeRulesFile(BomCheckParts::RulesWith({{"Material_code", 1}}));
    // Not shown: this test also runs with every Qt warning fatal, and the
    // offscreen platform warns when a window shows.
    const bool fatalWarnings = qEnvironmentVariableIsSet("QT_FATAL_WARNINGS");
    loadShopBom(false);
    // The shop knows every part number it is asked for.
    shop->SetReply("/capi/packageinfo", AnswerWith(R"({"error_code":0,"data":{"encap":"0603","goods_desc":"resistor"}})"));
    window->checkAllBom();
    const QList<netkit::HttpRequest> requests = shop->Requests();
    QStringList asked;
    for (const netkit::HttpRequest& request : requests) {
        // The expected signature is computed from the part number found in the same body, so the
        // requests may arrive in any order.
        ExpectSignedBody(request, "partnum", QJsonDocument::fromJson(request.body).object().value("partnum").toString());
        asked << QJsonDocument::fromJson(request.body).object().value("partnum").toString();
    }
    EXPECT_TRUE(asked.contains("XQ-1001")) << asked.join(',').toStdString();
    EXPECT_TRUE(asked.contains("XQ-2002"));
    // Column 1 is "PN one" in the loaded file. The row is searched for by its text, so the test
    // doesn't depend on where the check places it.
    const int found = BomCheckParts::rowWithCell(*window, 1, "XQ-1001");
    ASSERT_GE(found, 0);
    EXPECT_EQ(window->recordAtRow(found)->result.foundByMaterialCode, 1);
    EXPECT_TRUE(BomCheckParts::searchButton(*window, found)->styleSheet().contains("bomsearch.png"));
    // A style sheet that names a missing image raises no error here, so the resource is checked
    // separately.
    EXPECT_TRUE(QFile::exists(":/icon/img/bomsearch.png"));
    EXPECT_FALSE(BomCheckParts::searchButton(*window, found)->toolTip().isEmpty());
    if (!fatalWarnings) {
        BomCheckParts::showLaidOut(*window);
        BomCheckParts::saveShot(*window, "bom-lookup.png");
    }
}

TEST_F(BomShopTest, SearchOpensTheRowsShopPageForTheLoggedInUser)
{
    loadShopBom();
    const int second = BomCheckParts::rowWithCell(*window, 0, "R2");
    const int footprint = BomCheckParts::rowWithCell(*window, 0, "R3");
    const int nothing = BomCheckParts::rowWithCell(*window, 0, "R4");
    // R2 has no first part number, so the second one, PN-2B, makes the address.
    EXPECT_EQ(window->buildSearchUrl(second), kShopSite + "/search/PN-2B.html");
    // R3 has neither part number nor value, so its footprint "SOT 23" is used. The space is
    // percent-encoded three times: %20, then %2520, then %252520, followed by the 23.
    EXPECT_EQ(window->buildSearchUrl(footprint), kShopSite + "/search/SOT%25252023.html");
    // R4 has nothing to search for, and the empty address makes its button do nothing further
    // down, even when logged in.
    EXPECT_EQ(window->buildSearchUrl(nothing), "");

    // Logged out: nothing opens.
    BomCheckParts::searchButton(*window, footprint)->click();
    EXPECT_TRUE(pages.urls.isEmpty());

    ASSERT_EQ(LogInUser(UserData("U-77")), 0);
    // With the shop's host in this list its page opens directly, without asking the service for a
    // login link.
    zrWebSiteMangement::GetInstance()->AddHost("shop.example.test", 1);
    BomCheckParts::searchButton(*window, footprint)->click();
    ASSERT_EQ(pages.urls.size(), 1);
    EXPECT_EQ(pages.urls[0].toString(QUrl::FullyEncoded), kShopSite + "/search/SOT%25252023.html");
    BomCheckParts::searchButton(*window, nothing)->click();
    EXPECT_EQ(pages.urls.size(), 1);

    // Other hosts get the service's logged-in link ...
    zrWebSiteMangement::GetInstance()->ClearHosts();
    Json::Value body(Json::objectValue);
    body["code"] = "0";
    body["data"]["orderurl"] = "https://pcb.example.test/login?token=T1&to=search";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    BomCheckParts::searchButton(*window, second)->click();
    ASSERT_EQ(pages.urls.size(), 2);
    EXPECT_EQ(pages.urls[1].toString(), "https://pcb.example.test/login?token=T1&to=search");
    // The page the user wanted travels as "redirect" inside the order request, while the window
    // opens the address the service answers with.
    const Json::Value order = JsonOf(LastEnvelope(CallsOf("ValuationOrder")).body.orderinfo);
    EXPECT_EQ(order["redirect"].asString(), (kShopSite + "/search/PN-2B.html").toStdString());
    EXPECT_EQ(order["union_type"].asString(), "2");

    // ... or its refusal, in a box.
    Json::Value refused(Json::objectValue);
    refused["code"] = "4";
    refused["msg"] = "Not allowed";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(refused));
    {
        BomBoxAnswerer answerer;
        BomCheckParts::searchButton(*window, second)->click();
        EXPECT_EQ(answerer.texts, QStringList{"Not allowed"});
    }
    EXPECT_EQ(pages.urls.size(), 2);

    // Only web pages open.
    window->openSearchDlg("file:///etc/passwd");
    window->openSearchDlg("javascript:alert(1)");
    EXPECT_EQ(pages.urls.size(), 2);
}

TEST_F(BomShopTest, CartCountOfTheLoggedInUser)
{
    // Nobody logged in: no request.
    window->sendShoppingNum();
    EXPECT_TRUE(cartRequests().isEmpty());
    // The call sets the long interval even though no request went out. Right after the window is
    // shown the interval is 1000.
    EXPECT_EQ(window->cartTimer()->interval(), 10000);

    ASSERT_EQ(LogInUser(UserData("U-77")), 0);
    struct Case {
        QByteArray reply;
        const char* shown;
    };
    // The count must be a string: "99" is shown as it is and "100" becomes "+", but the bare
    // number 12 counts as 0. A non-zero error_code or an empty reply gives 0 as well, replacing
    // the count of the round before.
    const Case cases[] = {
        {R"({"error_code":0,"cart_number":"100"})", "+"},
        {R"({"error_code":0,"cart_number":"99"})", "99"},
        {R"({"error_code":0,"cart_number":12})", "0"},
        {R"({"error_code":3,"cart_number":"5"})", "0"},
        {"", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        shop->SetReply("/capi/getCartGoodsNum", AnswerWith(c.reply));
        window->sendShoppingNum();
        EXPECT_EQ(countText(), c.shown);
        ASSERT_FALSE(cartRequests().isEmpty());
        ExpectSignedBody(cartRequests().last(), "unionid", "U-77");
    }

    // A login without a user id: no request.
    const int before = cartRequests().size();
    // This login succeeds but carries no usernum, so there is no unionid to sign and the request
    // is skipped.
    ASSERT_EQ(LogInUser(UserData("")), 0);
    window->sendShoppingNum();
    EXPECT_EQ(cartRequests().size(), before);
}

TEST_F(BomShopTest, ASlowShopNeverGetsTwoCartRequestsAtOnce)
{
    ASSERT_EQ(LogInUser(UserData("U-77")), 0);
    const int before = cartRequests().size();
    HeldHttpAnswer held(*shop, "/capi/getCartGoodsNum", AnswerWith(R"({"error_code":0,"cart_number":"4"})"));
    // A second count is asked for while the shop holds the first one's
    // answer; then the answer goes.
    bool asked = false;
    QTimer poll;
    poll.setInterval(5);
    // sendShoppingNum handles events while it waits for the reply, so this timer fires in the
    // middle of the first call. It does nothing until the request has reached the shop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (held.Arrived() == 0)
            return;
        // Stopped before the nested call, which could otherwise let the timer fire again.
        poll.stop();
        asked = true;
        // Has to come before Release: once the answer is out, the two calls would no longer
        // overlap. It must return without sending, because the first call's answer is still held
        // back.
        window->sendShoppingNum();
        held.Release();
    });
    poll.start();
    window->sendShoppingNum();
    // Proves that the second call really happened during the first; without it, the single request
    // counted below would show nothing.
    EXPECT_TRUE(asked);
    EXPECT_EQ(cartRequests().size(), before + 1);
    EXPECT_EQ(countText(), "4");
}

TEST_F(BomShopTest, CartTimerRunsWhileTheWindowShows)
{
    EXPECT_FALSE(window->cartTimer()->isActive());
    window->show();
    EXPECT_TRUE(window->cartTimer()->isActive());
    EXPECT_EQ(window->cartTimer()->interval(), 1000);
    // Gives close() both timers to stop, the cart's and the blinking one.
    window->startBlinking();
    window->close();
    EXPECT_FALSE(window->cartTimer()->isActive());
    EXPECT_FALSE(window->checkBlinkTimer()->isActive());
    EXPECT_FALSE(window->isBlinking());

    // The cart button opens the cart page and closes the window.
    ASSERT_EQ(LogInUser(UserData("U-77")), 0);
    // Lets the cart page open directly, so that the address caught is the shop's own and not a
    // login link.
    zrWebSiteMangement::GetInstance()->AddHost("shop.example.test", 1);
    window->show();
    window->ui()->pushButtonShopping->click();
    ASSERT_EQ(pages.urls.size(), 1);
    EXPECT_EQ(pages.urls[0].toString(), kShopSite + "/cart.html");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(BomShopTest, OrderOnlineDoesNothingWithoutRowsOrSets)
{
    ASSERT_EQ(LogInUser(UserData("U-77")), 0);
    {
        // Watches for the question from its own timer for as long as it lives, so it is created
        // before bomOnline is called. Here it must never see a dialog.
        PurchaseSetsAnswerer answerer("5");
        window->bomOnline();  // no table
        EXPECT_EQ(answerer.asked, 0);
    }
    loadShopBom();
    // The validator keeps "&" out of the box, so that case ends up empty like the first. Accepting
    // with no sets or zero sets must order nothing.
    for (const char* typed : {"", "0", "&"}) {
        SCOPED_TRACE(typed);
        PurchaseSetsAnswerer answerer(typed);
        window->bomOnline();
        EXPECT_EQ(answerer.asked, 1);
    }
    {
        // The text is a valid number here, so cancelling alone is what prevents the order.
        PurchaseSetsAnswerer answerer("10", false);  // cancelled
        window->bomOnline();
        EXPECT_EQ(answerer.asked, 1);
    }
    EXPECT_TRUE(Posts("/upload").isEmpty());
    EXPECT_TRUE(pages.urls.isEmpty());
    EXPECT_TRUE(orderFolders().isEmpty());
}

TEST_F(BomShopTest, OrderOnlineReportsExportAndUploadFailures)
{
    ASSERT_EQ(LogInUser(UserData("U-77")), 0);
    loadShopBom();
    // A file where the order folder should be: nothing can be exported.
    QDir(serviceFolder()).removeRecursively();
    WriteFileBytes(serviceFolder(), "in the way");
    {
        PurchaseSetsAnswerer answerer("10");
        BomBoxAnswerer boxes;
        window->bomOnline();
        EXPECT_EQ(boxes.texts, QStringList{"Export Orginal Bom File Failed !"});
    }
    // With the file still there, the second half would fail at the export again and never reach
    // the upload.
    QFile::remove(serviceFolder());

    m_http.SetReply("/upload", AnswerWith(R"({"code":"1","msg":"refused"})"));
    {
        PurchaseSetsAnswerer answerer("10");
        BomBoxAnswerer boxes;
        window->bomOnline();
        EXPECT_EQ(boxes.texts, QStringList{"Upload Orginal Bom File Failed !"});
    }
    // An upload was attempted, so this failure comes from the service's answer and not from the
    // export. The order folder is removed after a failure too.
    EXPECT_FALSE(Posts("/upload").isEmpty());
    EXPECT_TRUE(orderFolders().isEmpty()) << "the order's folder is gone";
    EXPECT_TRUE(pages.urls.isEmpty());
}

TEST_F(BomShopTest, OrderOnlineOpensTheOrderPageOfTheUploadedBom)
{
    ASSERT_EQ(LogInUser(UserData("U-77")), 0);
    zrWebSiteMangement::GetInstance()->AddHost("shop.example.test", 1);
    loadShopBom();
    // An address whose Base64 holds "+" and "/".
    const QString stored = QString::fromUtf8("https://files.example.test/bom/b?>>~~?ü.xlsx");
    m_http.SetReply("/upload", AnswerWith(QByteArray(R"({"code":"0","data":{"pcburl":")") + stored.toUtf8() + "\"}}"));
    {
        // What the validator lets through of "12&num=x": "12".
        PurchaseSetsAnswerer answerer("12&num=x", true, "order-online-dialog.png");
        window->bomOnline();
        EXPECT_EQ(answerer.asked, 1);
    }
    ASSERT_EQ(pages.urls.size(), 1);
    const QList<netkit::HttpRequest> uploads = Posts("/upload");
    ASSERT_EQ(uploads.size(), 1);
    // Guards the access to parts 1 and 2 below.
    ASSERT_GE(uploads[0].parts.size(), 3);
    EXPECT_EQ(uploads[0].parts.at(1).data, "xls");
    const QByteArray sent = uploads[0].parts.at(2).data;
    EXPECT_EQ(uploads[0].parts.at(2).fileName.endsWith("shop.xlsx"), true) << uploads[0].parts.at(2).fileName.toStdString();

    // The page's query as the shop's server (Python) decodes it.
    const QString page = pages.urls[0].toString(QUrl::FullyEncoded);
    // Fixes the start of the query: the number as the box held it, then the hash. The stored
    // address is checked after decoding.
    ASSERT_TRUE(page.startsWith(kShopSite + "/bom.html?num=12&file_md5=")) << page.toStdString();
    const QString out = dir() + "/query.txt";
    // strict_parsing makes Python raise an error on a malformed query, which gives a non-zero exit
    // code. Repeated keys are joined with a comma, so a second num would show up as "12,x" instead
    // of being lost.
    const char* script =
        "import sys, urllib.parse\n"
        "v = urllib.parse.parse_qs(urllib.parse.urlsplit(sys.argv[1]).query, strict_parsing=True)\n"
        "open(sys.argv[2], 'w').write('\\n'.join(k + '=' + ','.join(v[k]) for k in ('num', 'file_md5', 'bom_file')))\n";
    ASSERT_EQ(platform::testing::RunPython(script, {page.toStdString(), out.toStdString()}), 0);
    QFile decoded(out);
    ASSERT_TRUE(decoded.open(QIODevice::ReadOnly));
    // The hash is taken over the bytes that were uploaded, that is the exported workbook, and not
    // over the CSV file the user loaded.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(sent, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(QString::fromUtf8(decoded.readAll()),
              "num=12\nfile_md5=" + md5 + "\nbom_file=" + QString::fromLatin1(stored.toUtf8().toBase64()));
    // The exported copy is only needed for the upload, so its folder must be gone after a success
    // as well, and the window closes once the order page is open.
    EXPECT_TRUE(orderFolders().isEmpty()) << "the order's folder is gone";
    EXPECT_FALSE(window->isVisible());
}

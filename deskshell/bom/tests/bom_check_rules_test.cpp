// The widget-free rules of the BOM checks and the web shop: check-item
// switches, the result cell description, designator renumbering, request
// signatures and bodies, the shop's replies, search texts and the order page.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>

#include "deskshell/bom/BomCheckRules.h"
#include "deskshell/bom/WebShopRules.h"
#include "platform/testsupport/TestWorkbooks.h"

namespace {

// Wraps an array of rule items in the two outer objects of a rule file, so that a case states its
// items alone.
AuditRuleList Rules(const char* array)
{
    return parseAuditRules(QByteArray("{\"ZiviDuzor\":{\"1oz\":") + array + "}}");
}

// `flags` is the bit set DescribeResult turns into a label or buttons, and `messages` holds the
// detail lines under the bit they belong to. `quantity` lands in designatorCount, which the
// quantity button shows and CountResults adds up.
STUBOMCHECKRESULT Result(int flags, std::map<int, std::vector<std::string>> messages = {}, int quantity = 0)
{
    STUBOMCHECKRESULT result;
    result.flags = flags;
    result.designatorCount = quantity;
    result.messages = std::move(messages);
    return result;
}

// The whole caption in display order, so that one comparison covers the state text, the separator
// and the shortened detail together.
std::string Text(const bomchecks::ResultButton& b)
{
    return std::string(b.stateText) + b.separator + b.tailLabel + b.tailText;
}

}  // namespace

// Covers which rule keys count as check items and how their actions combine. The expected numbers
// are 0 for Specification (or Value_check), 1 for tag_number, 2 for Package_inspection, 3 for
// Dosage_check and 4 for Material_code; other keys such as MinLineWidth are passed over.
TEST(BomCheckRules, CheckItemsAreTheFiveKeysWithTheirActionsOred)
{
    struct Case {
        const char* array;
        // (item number, action) pairs in the order of the array, not of the numbers: Dosage_check
        // before Specification gives {3, 1}, {0, 0}. An item without an action is still listed,
        // with 0.
        std::vector<std::pair<int, int>> items;
        // The actions joined by OR, with their value kept: the last case expects 2, where a match
        // on the lower-case key would have made it 1 | 2 = 3.
        int accumulated;
    };
    const Case cases[] = {
        {R"([{"MinLineWidth":{"action":1}},{"PCBSize":{"action":1}}])", {}, 0},
        {R"([{"Specification":{"action":0}},{"tag_number":{"action":0}},{"Package_inspection":{"action":0}},
             {"Dosage_check":{"action":0}},{"Material_code":{"action":0}}])",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 0},
        {R"([{"Dosage_check":{"action":1}},{"MinLineWidth":{"action":1}},{"Specification":{}}])", {{3, 1}, {0, 0}}, 1},
        // The value check under the key earlier builds wrote.
        {R"([{"Value_check":{"action":1}},{"tag_number":{"action":0}}])", {{0, 1}, {1, 0}}, 1},
        // Keys compare case-sensitively; any non-zero action is on.
        {R"([{"material_code":{"action":1}},{"Material_code":{"action":2}}])", {{4, 2}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.array);
        const bomchecks::CheckItemSwitches switches = bomchecks::ReadCheckItems(Rules(c.array));
        EXPECT_EQ(switches.items, c.items);
        EXPECT_EQ(switches.accumulated, c.accumulated);
    }
}

// Flags 0 stand for a row not checked yet and flags 1 for a checked row without a fault. Both give
// a label of height 25 in place of buttons and differ in text and colours.
TEST(BomCheckRules, LabelsForUncheckedAndCleanRows)
{
    const bomchecks::ResultCellPlan unchecked = bomchecks::DescribeResult(Result(0), nullptr);
    EXPECT_TRUE(unchecked.label);
    EXPECT_STREQ(unchecked.labelText, "Not Check");
    EXPECT_STREQ(unchecked.background, "#FFFFFF");
    EXPECT_STREQ(unchecked.foreground, "#999999");
    EXPECT_EQ(unchecked.height, 25);
    const bomchecks::ResultCellPlan clean = bomchecks::DescribeResult(Result(1), nullptr);
    EXPECT_STREQ(clean.labelText, "No Exception");
    EXPECT_STREQ(clean.background, "#D5EACA");
    EXPECT_STREQ(clean.foreground, "#006600");
    EXPECT_EQ(clean.height, 25);
}

// Takes the fault bits through DescribeResult: which get a button, in which order, with which
// caption, tool tip and colour, and how high the cell becomes.
TEST(BomCheckRules, ButtonsFollowTheDisplayOrderWithTheirTextsAndHeights)
{
    // Footprint mismatch beside a matching specification.
    bomchecks::ResultCellPlan plan = bomchecks::DescribeResult(Result(0x11), nullptr);
    // 0x11 is 16 | 1: bit 1 marks the row as checked and adds no button, so bit 16 gives the
    // single one. The size is asserted because the lines below index the list.
    ASSERT_FALSE(plan.label);
    ASSERT_EQ(plan.buttons.size(), 1u);
    EXPECT_EQ(Text(plan.buttons[0]), "Footprint does not match");
    EXPECT_STREQ(plan.buttons[0].colour, "#FF0000");
    EXPECT_EQ(plan.buttons[0].maxHeight, 50);
    EXPECT_EQ(plan.height, 2 * 31 + 6);

    // The empty line among the details of bit 8 is skipped: the caption takes "10k vs 1k" and adds
    // dots because "tolerance" follows, while the tool tip joins both. The repeat detail of bit 64
    // is cut at its colon in the caption and stays whole in the tool tip. Without a renumbering
    // function the row numbers appear as given.
    plan = bomchecks::DescribeResult(Result(8 | 64, {{8, {"", "10k vs 1k", "tolerance"}}, {64, {"R1[3,9]:C1[4]"}}}),
                                     nullptr);
    ASSERT_EQ(plan.buttons.size(), 2u);
    EXPECT_EQ(plan.buttons[0].bit, 8);
    EXPECT_EQ(Text(plan.buttons[0]), "Specification value does not match\n10k vs 1k...");
    EXPECT_EQ(plan.buttons[0].toolTip, "10k vs 1k\ntolerance");
    EXPECT_EQ(plan.buttons[1].bit, 64);
    EXPECT_EQ(Text(plan.buttons[1]), "Designator repeat R1[3,9]...");
    EXPECT_EQ(plan.buttons[1].toolTip, "R1[3,9]:C1[4]");
    // 99 is 3 * 31 + 6, so these two buttons take three units of 31, against two for the single
    // button above.
    EXPECT_EQ(plan.height, 99);

    // Bit 32 needs no detail lines: its tail comes from the designator count, here 3.
    plan = bomchecks::DescribeResult(Result(32, {}, 3), nullptr);
    EXPECT_EQ(Text(plan.buttons[0]), "Quantity does not conform to the designator\nActual quantity :3");
    EXPECT_TRUE(plan.buttons[0].toolTipIsTail);

    // The bits are 2, 4, 128 and 256, but the buttons come as 128, 256, 2, 4: the display order is
    // a fixed one and not numeric.
    plan = bomchecks::DescribeResult(Result(4 | 2 | 256 | 128), nullptr);
    std::vector<int> bits;
    for (const auto& b : plan.buttons) bits.push_back(b.bit);
    EXPECT_EQ(bits, (std::vector<int>{128, 256, 2, 4}));
    EXPECT_STREQ(plan.buttons[2].colour, "#CC6600");
    EXPECT_STREQ(plan.buttons[3].colour, "#CC6600");
    EXPECT_STREQ(plan.buttons[0].colour, "#FF0000");
    EXPECT_EQ(plan.height, 4 * 31 + 6);
    EXPECT_EQ(Text(plan.buttons[0]), "Specification infomation not found");

    // The renumbering applies to the repeat's text and tool tip.
    plan = bomchecks::DescribeResult(Result(64, {{64, {"R1[3,9]"}}}), [](const std::string&) { return "R1[2]"; });
    // The function ignores its input, so "R1[2]" can have come only from it. A single group has no
    // colon to cut at, hence no dots.
    EXPECT_EQ(Text(plan.buttons[0]), "Designator repeat R1[2]");
    EXPECT_EQ(plan.buttons[0].toolTip, "R1[2]");
}

// Covers the rewriting of the row numbers inside the brackets, with the designators and colons
// around them left alone.
TEST(BomCheckRules, RepeatDetailsAreRenumberedToShownPositions)
{
    // File rows 3 and 9 show at positions 1 and 5; file row 4 is not shown.
    const std::map<int, int> positions = {{3, 1}, {9, 5}};
    // Position 0 tells MapRowsToDisplay that a file row is not shown.
    const auto positionOf = [&](int row) {
        const auto it = positions.find(row);
        return it == positions.end() ? 0 : it->second;
    };
    // 3 becomes 1 and 9 becomes 5. Row 4 has no position and is dropped, but its designator stays
    // with empty brackets.
    EXPECT_EQ(bomchecks::MapRowsToDisplay("R1[3,9]:C1[4]", positionOf), "R1[1,5]:C1[]");
    EXPECT_EQ(bomchecks::MapRowsToDisplay("", positionOf), "");
    EXPECT_EQ(bomchecks::MapRowsToDisplay("U1[9]", positionOf), "U1[5]");
    // An entry that is no number and one that is no shown row both vanish together with their
    // commas.
    EXPECT_EQ(bomchecks::MapRowsToDisplay("U1[x,-3,9]", positionOf), "U1[5]");
}

// An error is a row with a bit other than 1: 0x21 (32 | 1) and 2 count, plain 1 does not, which
// makes 2. The components are the designator counts of all rows, faulty or not: 2 + 3 + 0 = 5. The
// null entry is skipped.
TEST(BomCheckRules, CountsAreFaultyRowsAndCountedDesignators)
{
    STUFILEDATA a, b, c;
    a.result = Result(1, {}, 2);
    b.result = Result(0x21, {}, 3);
    c.result = Result(2, {}, 0);
    const bomchecks::CheckCounts counts = bomchecks::CountResults({&a, &b, nullptr, &c});
    EXPECT_EQ(counts.errors, 2);
    EXPECT_EQ(counts.components, 5);
}

TEST(WebShopRules, SignaturesAreUpperCaseSha256OfTheSignedText)
{
    // Digests computed with Python's hashlib.
    EXPECT_EQ(webshop::Sign("partnum", "RC0603FR-0710KL", "0123456789abcdef0123456789ABCDEF"),
              "F25FD152F7A172D205078F519DF58A9B05B4811D6149C99AB29196FF97EFE3A8");
    // A value outside ASCII pins the encoding: the digest matches only when the text is hashed as
    // UTF-8.
    EXPECT_EQ(webshop::Sign("unionid", QString::fromUtf8("用户-7"), "k"),
              "C16C6286CC35BFE3FC853DEFCCA20E98C88EE27028DDA00FA821C90FA78BB6B0");
    const QString body = webshop::SignedBody("partnum", "A\"B", "k");
    EXPECT_TRUE(body.startsWith("{\"partnum\":\"A\\\"B\",\"sign\":\"")) << body.toStdString();
    // Parsing the body again shows that the escaping is undone on reading, and that the signature
    // covers the raw A"B and not its escaped form.
    const QJsonObject object = QJsonDocument::fromJson(body.toUtf8()).object();
    EXPECT_EQ(object.value("partnum").toString(), "A\"B");
    EXPECT_EQ(object.value("sign").toString(), webshop::Sign("partnum", "A\"B", "k"));
}

// Walks the replies from unreadable to complete. -2 and -3 are the reader's own codes; other codes
// come from the reply, whether written as a number or as text.
TEST(WebShopRules, PackageRepliesGiveTheirCodeAndOnlyTheTextsPresent)
{
    struct Case {
        const char* reply;
        int code;
        bool package;
        bool description;
    };
    // The flags are expected only beside code 0: the 40001 reply carries an "encap" that must not
    // be reported. A code of true is neither number nor text and counts as missing.
    const Case cases[] = {
        {"", -2, false, false},
        {"not json", -3, false, false},
        {R"({"data":{"encap":"0603"}})", -3, false, false},
        {R"({"error_code":0})", 0, false, false},
        {R"({"error_code":0,"data":{"encap":"0603"}})", 0, true, false},
        {R"({"error_code":0,"data":{"encap":"0603","goods_desc":"10k 1%"}})", 0, true, true},
        {R"({"error_code":"0","data":{"goods_desc":"10k"}})", 0, false, true},
        {R"({"error_code":40001,"data":{"encap":"0603"}})", 40001, false, false},
        {R"({"error_code":true})", -3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const webshop::PackageReply reply = webshop::ReadPackageReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(reply.code, c.code);
        EXPECT_EQ(reply.hasPackage, c.package);
        EXPECT_EQ(reply.hasDescription, c.description);
    }
    // The table compares only the flags, so the text itself is checked here.
    EXPECT_EQ(webshop::ReadPackageReply(R"({"error_code":0,"data":{"encap":"0603","goods_desc":"10k"}})").package,
              "0603");
}

TEST(WebShopRules, CartCountsAndTheirTexts)
{
    struct Case {
        const char* reply;
        bool read;
        // -1 is the value the loop puts in before the call; expecting it back proves that a failed
        // read leaves the caller's count alone.
        int count;
    };
    const Case cases[] = {
        {R"({"error_code":0,"cart_number":"99"})", true, 99},
        {R"({"error_code":0,"cart_number":"100"})", true, 100},
        {R"({"error_code":0,"cart_number":7})", true, 0},
        {R"({"error_code":0,"cart_number":"x"})", true, 0},
        {R"({"error_code":1,"cart_number":"5"})", false, -1},
        {R"({"error_code":0})", false, -1},
        {R"({"cart_number":"5"})", false, -1},
        {"", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        int count = -1;
        EXPECT_EQ(webshop::ReadCartCount(QString::fromUtf8(c.reply), count), c.read);
        EXPECT_EQ(count, c.count);
    }
    // 99 is the last count shown as a number.
    EXPECT_EQ(webshop::CartCountText(100), "+");
    EXPECT_EQ(webshop::CartCountText(99), "99");
    EXPECT_EQ(webshop::CartCountText(0), "0");
}

TEST(WebShopRules, SearchTextsAreChosenInOrderAndEncodedThreeTimes)
{
    EXPECT_EQ(webshop::ChooseSearchText({"", "PN-2", "10k"}), "PN-2");
    EXPECT_EQ(webshop::ChooseSearchText({"", ""}), "");
    EXPECT_EQ(webshop::EncodeSearchText("a b"), "a%252520b");
    // The unreserved characters pass through all three rounds unchanged, so a plain part number
    // stays readable.
    EXPECT_EQ(webshop::EncodeSearchText("R-1_0.5~k"), "R-1_0.5~k");
    // "Ω" is CE A9 in UTF-8, encoded once more at each pass.
    EXPECT_EQ(webshop::EncodeSearchText(QString::fromUtf8("Ω")), "%2525CE%2525A9");
    // "/" goes through %2F and %252F to %25252F, and "%" through %25 and %2525 to %252525.
    EXPECT_EQ(webshop::EncodeSearchText("10k/1%"), "10k%25252F1%252525");
    // Only the text is encoded; the prefix and the ".html" ending are joined on as they are.
    EXPECT_EQ(webshop::SearchPageUrl("https://shop.test/search/", "0603 10k"),
              "https://shop.test/search/0603%25252010k.html");
    EXPECT_EQ(webshop::SearchPageUrl("https://shop.test/search/", ""), "");
}

// Checks the order page from the receiving side: a separate query parser must get back the three
// values that went in.
TEST(WebShopRules, OrderPageValuesArriveAsTheyWere)
{
    // A file address whose Base64 holds "+", "/" and "=".
    const QString fileUrl = QString::fromUtf8("https://files.test/b?>>~~?ü");
    const QString page = webshop::OrderPageUrl("https://shop.test/bom.html", "10", "d41d8cd9", fileUrl);
    ASSERT_TRUE(page.startsWith("https://shop.test/bom.html?num=10&file_md5=d41d8cd9&bom_file="));
    const QByteArray base64 = fileUrl.toUtf8().toBase64();
    // Guards the test's own input: without one of these characters the Base64 would pass even if
    // it were not encoded.
    ASSERT_TRUE(base64.contains('+') || base64.contains('/'));
    // Python's parse_qs, which reads "+" as a blank, decodes the same values.
    QTemporaryDir dir;
    const QString out = dir.filePath("query.txt");
    const char* script =
        "import sys, urllib.parse\n"
        "q = urllib.parse.urlsplit(sys.argv[1]).query\n"
        "v = urllib.parse.parse_qs(q, keep_blank_values=True, strict_parsing=True)\n"
        "open(sys.argv[2], 'w').write('\\n'.join(k + '=' + ','.join(v[k]) for k in sorted(v)))\n";
    // strict_parsing makes the script fail on a malformed query, which shows here as a non-zero
    // exit code.
    ASSERT_EQ(platform::testing::RunPython(script, {page.toStdString(), out.toStdString()}), 0);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The script sorts the names, hence bom_file first although it is last in the address. A name
    // given twice would show its values joined by a comma and break the match.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "bom_file=" + QString::fromLatin1(base64) + "\nfile_md5=d41d8cd9\nnum=10");
}

TEST(WebShopRules, PurchaseSetsAreWholeNumbersFromOne)
{
    // 999999999 is the longest number accepted, at nine digits.
    for (const char* good : {"1", "10", "999999999"}) EXPECT_TRUE(webshop::IsPurchaseSets(good)) << good;
    // "007x" fails for its letter, not for the leading zeros, and the last entry for its ten
    // digits. "10&file_md5=x" would otherwise bring a parameter of its own into a query.
    for (const char* bad : {"", "0", "007x", "10&file_md5=x", "-1", " 5", "1e3", "1234567890"})
        EXPECT_FALSE(webshop::IsPurchaseSets(bad)) << bad;
}

// Covers when AccountPageUrl adds the account and where in the query it goes.
TEST(WebShopRules, PagesOfTheServicesShopCarryTheUsersAccount)
{
    // Taken from Sign itself, since the digests have their own test. The user id and key must
    // match those passed to AccountPageUrl below.
    const QString sign = webshop::Sign("unionid", "7", "k");
    const struct {
        const char* page;
        const char* apiHost;
        const char* userId;
        QString expected;
    } cases[] = {
        {"https://127.0.0.1:8443/cart.html", "https://127.0.0.1:8443", "7",
         "https://127.0.0.1:8443/cart.html?unionid=7&sign=" + sign},
        // The query the page had stays; an account it named is replaced.
        {"https://127.0.0.1:8443/search/a.html?x=1&unionid=9", "https://127.0.0.1:8443", "7",
         "https://127.0.0.1:8443/search/a.html?x=1&unionid=7&sign=" + sign},
        // Another port, host or scheme is another site: unchanged.
        {"https://127.0.0.1:9443/cart.html", "https://127.0.0.1:8443", "7", "https://127.0.0.1:9443/cart.html"},
        {"https://shop.test/cart.html", "https://127.0.0.1:8443", "7", "https://shop.test/cart.html"},
        {"http://127.0.0.1:8443/cart.html", "https://127.0.0.1:8443", "7", "http://127.0.0.1:8443/cart.html"},
        // No user: unchanged.
        {"https://127.0.0.1:8443/cart.html", "https://127.0.0.1:8443", "", "https://127.0.0.1:8443/cart.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webshop::AccountPageUrl(c.page, c.apiHost, c.userId, "k"), c.expected) << c.page;
}

/*
 * Builds the HTML of the shop's search, cart and BOM order pages from data the caller has already
 * fetched. The page functions assemble a body, escaping texts from requests or the database as
 * they go, and hand it to Page, which wraps it with a title. Forms and links get their address
 * from Action, which adds the account query, so the next request can be tied to the same account.
 */
#include "programs/service/areas/ShopPages.h"

#include "programs/service/ServiceHttp.h"

namespace shop_pages {

namespace {

using service_http::HtmlEscape;

const char* const kNoAccount =
    "<p>This page was opened without an account: nothing is kept. Open it from the desktop while logged in.</p>";

// The title is escaped here, but the body is inserted as it stands, so callers must escape
// whatever they put into it.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Pellora shop: " + HtmlEscape(title) +
           "</title></head><body><h1>" + HtmlEscape(title) + "</h1>" + body + "</body></html>";
}

// The address is escaped as a whole because it stands in an attribute and the query has an "&"
// between its two members.
std::string Action(const char* path, const std::string& accountQuery) {
    return HtmlEscape(std::string(path) + (accountQuery.empty() ? "" : "?" + accountQuery));
}

}  // namespace

std::string Search(const std::string& text, const std::vector<const ShopPackage*>& found, const std::string& accountQuery) {
    std::string body;
    if (accountQuery.empty()) body += kNoAccount;
    if (found.empty()) body += "<p>Not found.</p>";
    for (const ShopPackage* p : found) {
        // Every hit gets its own form, and the hidden part number is the search text, not the
        // package name: a search for "RC0603FR-07" that hits package 0603 puts "RC0603FR-07" into
        // the cart. The minimum of 1 binds only the browser; CartPage tests the quantity again.
        body += "<form method=\"post\" action=\"" + Action("/cart.html", accountQuery) + "\"><p><b>" + HtmlEscape(p->name) +
                "</b> " + HtmlEscape(p->Description()) + " <input type=\"hidden\" name=\"partnum\" value=\"" +
                HtmlEscape(text) + "\"><input name=\"quantity\" type=\"number\" min=\"1\" value=\"1\">" +
                "<button type=\"submit\">Add to cart</button></p></form>";
    }
    return Page("search for " + text, body);
}

std::string Cart(bool account, const std::vector<CartLine>& lines, const std::string& accountQuery) {
    std::string body = account ? std::string() : std::string(kNoAccount);
    if (account && lines.empty()) body += "<p>The cart is empty.</p>";
    // The table is opened and closed under the same condition, so an empty cart leaves no bare
    // heading row.
    if (!lines.empty()) body += "<table><tr><th>Part number</th><th>Quantity</th></tr>";
    for (const CartLine& line : lines)
        body += "<tr><td>" + HtmlEscape(line.partNumber) + "</td><td>" + std::to_string(line.quantity) + "</td></tr>";
    if (!lines.empty()) body += "</table>";
    if (account) body += "<p><a href=\"" + Action("/bom.html", accountQuery) + "\">Order a BOM</a></p>";
    return Page("cart", body);
}

std::string BomOrder(bool account, std::int64_t placed, const std::vector<BomOrderRow>& orders,
                     const std::string& fileUrl, const std::string& accountQuery) {
    std::string body = account ? std::string() : std::string(kNoAccount);
    // 0 means that no order was placed by this request, so no notice appears.
    if (placed != 0) body += "<p>BOM order " + std::to_string(static_cast<long long>(placed)) + " is placed.</p>";
    if (account) {
        // The form is offered only with an account, since BomPage stores an order for no one else.
        // The file address is filled in again after a POST, the note is not.
        body += "<form method=\"post\" action=\"" + Action("/bom.html", accountQuery) +
                "\"><p><label>BOM file <input name=\"fileurl\" value=\"" + HtmlEscape(fileUrl) +
                "\"></label> <label>Note <input name=\"note\"></label> <button type=\"submit\">Order</button></p></form>";
    }
    for (const BomOrderRow& row : orders)
        body += "<p>BOM order " + std::to_string(static_cast<long long>(row.id)) + ": " + HtmlEscape(row.fileUrl) +
                (row.note.empty() ? "" : " (" + HtmlEscape(row.note) + ")") + "</p>";
    return Page("BOM order", body);
}

}  // namespace shop_pages

// The web shop on the HTTPS port: the part lookup ("/capi/packageinfo")
// from the component package database, the cart count
// ("/capi/getCartGoodsNum"), and the search, cart and BOM order pages.
// Requests and pages of an account carry its number ("unionid") and the
// shop signature over it; searches, cart lines and BOM orders are stored
// per account.
#include <httplib.h>
#include <sodium.h>

#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceState.h"
#include "platform/IniFile.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceHttp.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceSecrets.h"
#include "programs/service/ServiceWire.h"
#include "programs/service/areas/ServiceAreaList.h"
#include "programs/service/areas/ShopCatalogue.h"
#include "programs/service/areas/ShopPages.h"
#include "programs/service/areas/ShopStore.h"

namespace {

const char* const kPackagePasswordDefault = "vlorq8364";
// Goes out as error_code in the body while the HTTP status stays 200: an unknown part is an
// ordinary answer, not a failed request.
constexpr int kNotFound = 404;
constexpr int kRefused = 1004;

// Reads one key of the service's group from the ini file in the program folder, handing the
// fallback on to the reader.
std::string Setting(const ServiceContext& context, const char* key, const char* fallback) {
    return platform::GetProfileString(context.config.programDir + "/DataTransManagement.ini", service_settings::kGroup,
                                      key, fallback, 4096);
}

// The HTTP status and the body's error_code are set apart because they can differ: an unsigned
// request gets 403 with 1004, an unknown part 200 with 404.
void SendError(httplib::Response& response, int status, int code, const std::string& message) {
    Json::Value reply(Json::objectValue);
    reply["error_code"] = code;
    reply["msg"] = message;
    service_http::SendJson(response, status, reply);
}

// One desk serves all shop routes, and httplib runs handlers on several threads. The key and
// catalogue are filled in the constructor and only read afterwards, so they need no lock; a member
// that handlers change would need one.
class ShopDesk {
public:
    // A catalogue or table failure is logged and the desk is still made, so the routes exist
    // either way; without packages, lookups answer "not found".
    explicit ShopDesk(ServiceContext& context) : m_context(context), m_key(Setting(context, "shop_sign_key", "")) {
        std::string problem;
        if (!m_catalogue.Open(context.config.programDir + "/dfmbominfo.db",
                              Setting(context, "package_db_password", kPackagePasswordDefault), problem))
            m_context.log.Line("web shop: " + problem);
        if (!shop_store::Prepare(context.store)) m_context.log.Line("web shop: its tables cannot be made");
    }

    // The desktop's signature: SHA-256 of "<name>=<value>&key=<shop key>",
    // upper-case hexadecimal.
    std::string Sign(const std::string& name, const std::string& value) const {
        // For part 0603 the hashed text begins "partnum=0603&key=". Both sides must build it byte
        // for byte alike, so the value goes in exactly as it was received.
        const std::string text = name + "=" + value + "&key=" + m_key;
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        static const char* const kDigits = "0123456789ABCDEF";
        std::string hex;
        // The high half of the byte comes first: 0x3F gives "3" and "F". The braces matter, as
        // parentheses would read the two characters as a count and a fill character.
        for (unsigned char b : digest) hex += std::string{kDigits[b >> 4], kDigits[b & 15]};
        return hex;
    }
    // The name is part of the signed text, so a signature made over "partnum" does not hold for a
    // "unionid" of the same value.
    bool SignHolds(const std::string& name, const std::string& value, const std::string& sign) const {
        return service_secrets::SameSecret(sign, Sign(name, value));
    }
    // The account a page's "unionid" and "sign" name; 0 for none.
    std::int64_t PageAccount(const httplib::Request& request) const {
        const std::string id = request.get_param_value("unionid");
        // At most 18 digits are let through because the largest such number, 999999999999999999,
        // still fits 64 bits; std::stoll would throw on letters or on a number too large.
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos || id.size() > 18) return 0;
        return SignHolds("unionid", id, request.get_param_value("sign")) ? std::stoll(id) : 0;
    }

    void PackageInfo(const httplib::Request& request, httplib::Response& response) {
        Json::Value body;
        const bool read = ServiceJsonRead(request.body, body) && body.isObject();
        const std::string part = read ? TextMember(body, "partnum") : std::string();
        // The short-circuit order matters: the signature is computed only for a body that was read
        // as an object and has a part number.
        if (!read || part.empty() || !SignHolds("partnum", part, TextMember(body, "sign"))) {
            SendError(response, 403, kRefused, "the request is unreadable or not signed");
            return;
        }
        // The pointer leads into the catalogue's own list, which stays unchanged after the
        // constructor, so it remains valid while the reply is built.
        const ShopPackage* package = m_catalogue.Find(part);
        if (!package) {
            SendError(response, 200, kNotFound, "not found");
            return;
        }
        Json::Value reply(Json::objectValue);
        reply["error_code"] = 0;
        reply["data"]["encap"] = package->name;
        reply["data"]["goods_desc"] = package->Description();
        service_http::SendJson(response, 200, reply);
    }

    void CartCount(const httplib::Request& request, httplib::Response& response) {
        Json::Value body;
        const bool read = ServiceJsonRead(request.body, body) && body.isObject();
        const std::string id = read ? TextMember(body, "unionid") : std::string();
        // The same digit and length test as in PageAccount, needed before std::stoll below; here a
        // failure is answered with 403 instead of being treated as no account.
        if (!read || id.empty() || id.find_first_not_of("0123456789") != std::string::npos || id.size() > 18 ||
            !SignHolds("unionid", id, TextMember(body, "sign"))) {
            SendError(response, 403, kRefused, "the request is unreadable or not signed");
            return;
        }
        Json::Value reply(Json::objectValue);
        reply["error_code"] = 0;
        // The number goes out as text, and it counts pieces, not lines: a cart with 3 of one part
        // and 2 of another gives "5".
        reply["cart_number"] = std::to_string(static_cast<long long>(shop_store::CartCount(m_context.store, std::stoll(id))));
        service_http::SendJson(response, 200, reply);
    }

    void SearchPage(const httplib::Request& request, httplib::Response& response) {
        // The desktop encodes the search text three times; the address
        // arrives decoded once.
        std::string text = request.matches[1];
        // A space sent as "%252520" arrives as "%2520"; the two rounds make it "%20" and then " ".
        // The false keeps a "+" in a part number from becoming a space.
        for (int i = 0; i < 2; ++i) text = httplib::detail::decode_url(text, false);
        const std::int64_t account = PageAccount(request);
        // Only searches of a known account are recorded. The result is not looked at, so a failed
        // insert does not hold back the page.
        if (account != 0) shop_store::AddSearch(m_context.store, account, text);
        SendPage(response, shop_pages::Search(text, m_catalogue.Search(text), AccountQuery(request, account)));
    }

    void CartPage(const httplib::Request& request, httplib::Response& response) {
        const std::int64_t account = PageAccount(request);
        if (request.method == "POST" && account != 0) {
            // httplib merges the form body with the address's query, so the part and quantity come
            // from the form's fields while "unionid" and "sign" come from its action address.
            const std::string part = request.get_param_value("partnum");
            // Text that is no number gives 0, which the next test drops along with an empty part
            // number.
            const int quantity = std::atoi(request.get_param_value("quantity").c_str());
            if (!part.empty() && quantity > 0) shop_store::AddToCart(m_context.store, account, part, quantity);
        }
        // The cart is read after the addition, so the answer to a POST already shows the new
        // quantity.
        SendPage(response, shop_pages::Cart(account != 0, shop_store::Cart(m_context.store, account),
                                            AccountQuery(request, account)));
    }

    void BomPage(const httplib::Request& request, httplib::Response& response) {
        const std::int64_t account = PageAccount(request);
        // Stays 0 for a GET, for a request without an account and for an order that was not
        // stored; the page announces an order only for another value.
        std::int64_t placed = 0;
        if (request.method == "POST" && account != 0) {
            placed = shop_store::AddBomOrder(m_context.store, account, request.get_param_value("fileurl"),
                                             request.get_param_value("note"));
            m_context.log.Line("web shop: BOM order " + std::to_string(static_cast<long long>(placed)) + " of account " +
                               std::to_string(static_cast<long long>(account)));
        }
        // The "fileurl" parameter is handed back to the form, so a link to /bom.html that carries
        // one opens with the BOM file filled in.
        SendPage(response, shop_pages::BomOrder(account != 0, placed, shop_store::BomOrders(m_context.store, account),
                                                request.get_param_value("fileurl"), AccountQuery(request, account)));
    }

private:
    // Repeats the two values as they came. A nonzero account means PageAccount has checked them,
    // so they are digits and hexadecimal letters and need no URL encoding.
    static std::string AccountQuery(const httplib::Request& request, std::int64_t account) {
        if (account == 0) return std::string();
        return "unionid=" + request.get_param_value("unionid") + "&sign=" + request.get_param_value("sign");
    }
    static void SendPage(httplib::Response& response, const std::string& html) {
        response.set_content(html, "text/html; charset=utf-8");
    }

    // Held by reference: the context must outlive the routes, whose handlers keep the desk alive.
    ServiceContext& m_context;
    std::string m_key;
    ShopCatalogue m_catalogue;
};

}  // namespace

void RegisterShopArea(ServiceRoutes& routes, ServiceContext& context) {
    // Each bound handler holds a copy of this pointer, so the desk lives as long as the server
    // keeps its routes, well after this function returns.
    auto desk = std::make_shared<ShopDesk>(context);
    using Handler = void (ShopDesk::*)(const httplib::Request&, httplib::Response&);
    const auto bind = [desk](Handler handler) {
        return [desk, handler](const httplib::Request& request, httplib::Response& response) {
            ((*desk).*handler)(request, response);
        };
    };
    httplib::Server& shop = routes.Shop();
    shop.Post("/capi/packageinfo", bind(&ShopDesk::PackageInfo));
    shop.Post("/capi/getCartGoodsNum", bind(&ShopDesk::CartCount));
    // The captured part becomes matches[1] in SearchPage: "/search/0603.html" gives "0603". An
    // empty search text does not match and ends at the 404 route.
    shop.Get(R"(/search/(.+)\.html)", bind(&ShopDesk::SearchPage));
    for (const char* path : {"/cart.html"}) {
        shop.Get(path, bind(&ShopDesk::CartPage));
        shop.Post(path, bind(&ShopDesk::CartPage));
    }
    shop.Get("/bom.html", bind(&ShopDesk::BomPage));
    shop.Post("/bom.html", bind(&ShopDesk::BomPage));
    const auto notFound = [](const httplib::Request&, httplib::Response& response) {
        service_http::SendCode(response, 404, service_wire::kNotOffered, "the web shop has no such page");
    };
    // httplib tries patterns in the order they were added, so these two must stay last; a route
    // added below them would not be reached.
    shop.Get(".*", notFound);
    shop.Post(".*", notFound);
}

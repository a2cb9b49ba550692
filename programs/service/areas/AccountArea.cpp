// Accounts: the dispatch login (the first login on an empty service makes
// its account), and the sign-up page that makes more.
#include "programs/service/areas/AccountArea.h"

#include <httplib.h>

#include <ctime>

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceState.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceHttp.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceSecrets.h"
#include "programs/service/ServiceStore.h"
#include "programs/service/ServiceWire.h"
#include "programs/service/areas/PackageArea.h"
#include "programs/service/areas/ServiceAreaList.h"

namespace service_accounts {

// Takes blanks and line ends off both ends and leaves letter case alone, as the database compares
// addresses without it. A text of blanks alone gives an empty string, which the callers treat as a
// missing address.
std::string NormalizedEmail(const std::string& email) {
    const std::size_t first = email.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    // For " a@b " the first kept index is 1 and the last is 3, so 3 - 1 + 1 = 3 characters remain.
    return email.substr(first, email.find_last_not_of(" \t\r\n") - first + 1);
}

// Returns the new account's id, or 0 with `error` set. The first login and the sign-up page both
// come through here, so the same rules hold for both; the password is expected in plain text.
std::int64_t MakeAccount(ServiceStore& store, const std::string& email, const std::string& password,
                         std::string& error) {
    const std::string address = NormalizedEmail(email);
    if (address.empty() || password.empty()) {
        error = "the e-mail address and the password must not be empty";
        return 0;
    }
    AccountRow existing;
    // This lookup gives a clear message and spares the hashing, but it does not guarantee
    // uniqueness. The store's lock is free between the calls, so two threads can both pass here
    // with the same address; AddAccount then returns 0 for the later one.
    if (store.FindAccount(address, existing)) {
        error = "an account for " + address + " exists already";
        return 0;
    }
    const std::string hash = service_secrets::HashPassword(password);
    if (hash.empty()) {
        error = "the password could not be hashed";
        return 0;
    }
    const std::int64_t id = store.AddAccount(address, hash);
    if (id == 0) error = "the account could not be stored";
    return id;
}

}  // namespace service_accounts

namespace {

using service_wire::CodeBody;
using service_wire::ReplyOf;

const char* const kUserLogin = "1";

// The reply of a login the service accepted: a new session token, the
// service's clock, the account's number and name, and the package database
// address when the desktop's copy differs from the program folder's.
std::string AcceptedReply(ServiceContext& context, const AccountRow& account, bool made,
                          const std::string& clientDbMd5) {
    // The database gets only the token's digest, so the token itself cannot be read back from it
    // later. The session is stored before the reply is built, so that a token handed out is
    // already known when the client uses it.
    const std::string token = service_secrets::NewToken();
    if (!context.store.AddSession(service_secrets::TokenDigest(token), account.id)) {
        return ReplyOf(CodeBody(service_wire::kNotOffered, "the session could not be stored"));
    }
    ServiceBody body = CodeBody("0", made ? "The account " + account.email + " was made on this service."
                                          : "Logged in as " + account.email + ".");
    ServiceData& data = body.data;
    data.severtime = std::to_string(static_cast<long long>(std::time(nullptr)));
    data.token = token;
    data.usernum = std::to_string(static_cast<long long>(account.id));
    data.username = account.email;
    // `made` drives both this flag and the message above, so the two agree.
    data.firstlogin = made ? "1" : "0";
    data.gerbercount = "0";
    data.pcbcount = "0";
    data.dburl = service_packages::PackageUrlFor(context, clientDbMd5);
    return ReplyOf(body);
}

// Sorts out unreadable text, other login types and empty credentials before it touches the
// accounts. Each outcome is a signed reply, so the client learns of a failure from the code in the
// body.
std::string Login(ServiceContext& context, const std::string& argument) {
    ServiceEnvelope request;
    if (!service_wire::ReadRequest(argument, request)) return service_wire::BadRequestReply();
    context.log.Request("LoginIn", argument);
    const ServiceBody& body = request.body;
    if (body.type != kUserLogin) {
        return ReplyOf(CodeBody(service_wire::kRefused, "this service logs users in with e-mail and password"));
    }
    const std::string email = service_accounts::NormalizedEmail(body.userid);
    // Hashing and matching both work on the plain password, so it is deciphered first; an empty
    // result is answered as a bad request.
    const std::string password = AesEcbDecryptHex(body.password, ServiceState::Instance().ServiceKey());
    if (email.empty() || password.empty()) return service_wire::BadRequestReply();

    AccountRow account;
    bool made = false;
    // With no account stored, the given address and password become the first account and there is
    // nothing to compare them with. Once a row exists, this branch is closed and an unknown
    // address is refused; further accounts come from the sign-up page.
    if (context.store.AccountCount() == 0) {
        std::string error;
        account.id = service_accounts::MakeAccount(context.store, email, password, error);
        if (account.id == 0) return ReplyOf(CodeBody(service_wire::kNotOffered, error));
        // No lookup fills the row on this path, so the id and address are set by hand. The hash
        // stays empty, which is enough because AcceptedReply reads only those two fields.
        account.email = email;
        made = true;
        context.log.Line("account made by the first login: " + email);
    } else if (!context.store.FindAccount(email, account) ||
               !service_secrets::PasswordMatches(account.passwordHash, password)) {
        // An unknown address and a wrong password get the same answer, so the reply does not tell
        // which it was. The lookup has to stand first in the condition, as it fills in the hash
        // that PasswordMatches reads.
        context.log.Line("login refused: " + email);
        return ReplyOf(CodeBody(service_wire::kRefused, "wrong user name or password"));
    }
    // After an ordinary login the account holds the stored spelling of the address, so the reply
    // may differ in letter case from what was typed.
    return AcceptedReply(context, account, made, body.dbmd5);
}

// The field names must match those SignUp reads. `required` works only in the browser, so
// MakeAccount tests for empty values again.
const char* const kSignUpForm =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Pellora: new account</title></head><body>"
    "<h1>A new account on this Pellora service</h1>"
    "<form method=\"post\" action=\"/signup\">"
    "<p><label>E-mail address <input name=\"email\" type=\"email\" required></label></p>"
    "<p><label>Password <input name=\"password\" type=\"password\" required></label></p>"
    "<p><label>Password again <input name=\"password2\" type=\"password\" required></label></p>"
    "<p><button type=\"submit\">Make the account</button></p></form></body></html>";

// Both texts are escaped because `text` can contain the address a visitor typed, which must show
// as text and not act as markup.
std::string Page(const std::string& heading, const std::string& text) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Pellora: new account</title></head><body><h1>" +
           service_http::HtmlEscape(heading) + "</h1><p>" + service_http::HtmlEscape(text) +
           "</p><p><a href=\"/signup\">Another account</a></p></body></html>";
}

// Answers with a page in each case: status 400 when no account was made, otherwise the library's
// default of 200. It opens no session; the user logs in from the desktop afterwards.
void SignUp(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const std::string email = request.get_param_value("email");
    const std::string password = request.get_param_value("password");
    // A missing field reads as empty text, so a form without either password passes this
    // comparison and is refused by MakeAccount instead.
    if (password != request.get_param_value("password2")) {
        response.status = 400;
        response.set_content(Page("Not made", "The two passwords differ."), "text/html; charset=utf-8");
        return;
    }
    std::string error;
    if (service_accounts::MakeAccount(context.store, email, password, error) == 0) {
        response.status = 400;
        response.set_content(Page("Not made", "The account was not made: " + error + "."), "text/html; charset=utf-8");
        return;
    }
    // Normalised again because MakeAccount trims its own copy, and the log and the page should
    // show the address as stored.
    context.log.Line("account made by the sign-up page: " + service_accounts::NormalizedEmail(email));
    response.set_content(Page("Account made", "Log in to Pellora as " + service_accounts::NormalizedEmail(email) + "."),
                         "text/html; charset=utf-8");
}

}  // namespace

// The handlers keep a reference to `context`, so it must outlive the routes and the servers that
// call them. They can run on several threads at once and rely on the store's lock for the
// database.
void RegisterAccountArea(ServiceRoutes& routes, ServiceContext& context) {
    routes.Dispatch("LoginIn", [&context](const std::string& argument) { return Login(context, argument); });
    // One path serves both steps: GET gives the constant form, which needs no context, and POST
    // takes what it submits.
    routes.Api().Get("/signup", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kSignUpForm, "text/html; charset=utf-8");
    });
    routes.Api().Post("/signup", [&context](const httplib::Request& request, httplib::Response& response) {
        SignUp(context, request, response);
    });
}

#pragma once

#include <cstdint>
#include <string>

class ServiceStore;

// The accounts of the service: made by the first login, by the sign-up page
// or by "PelloraService --add-user".
namespace service_accounts {

// The address as the account keeps it: blanks around it taken off.
std::string NormalizedEmail(const std::string& email);
// A new account with the password hashed; its id, or 0 with `error` (an
// empty address or password, an address taken, hashing failed).
std::int64_t MakeAccount(ServiceStore& store, const std::string& email, const std::string& password,
                         std::string& error);

}  // namespace service_accounts

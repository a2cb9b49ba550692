#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ServiceStore;

struct CartLine {
    std::string partNumber;
    int quantity = 0;
};

struct BomOrderRow {
    std::int64_t id = 0;
    std::string fileUrl;
    std::string note;
};

// The web shop's tables: searches, cart lines and BOM orders per account.
namespace shop_store {

bool Prepare(ServiceStore& store);
bool AddSearch(ServiceStore& store, std::int64_t account, const std::string& text);
std::int64_t SearchCount(ServiceStore& store, std::int64_t account);
// Adds the quantity to the account's line of that part (a new line when
// there is none).
bool AddToCart(ServiceStore& store, std::int64_t account, const std::string& partNumber, int quantity);
std::vector<CartLine> Cart(ServiceStore& store, std::int64_t account);
// The pieces in the account's cart.
std::int64_t CartCount(ServiceStore& store, std::int64_t account);
// The new BOM order's number, 0 when it was not stored.
std::int64_t AddBomOrder(ServiceStore& store, std::int64_t account, const std::string& fileUrl, const std::string& note);
std::vector<BomOrderRow> BomOrders(ServiceStore& store, std::int64_t account);

}  // namespace shop_store

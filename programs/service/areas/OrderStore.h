#pragma once

#include <cstdint>
#include <string>

class ServiceStore;

// One placed order as the service keeps it.
struct OrderRow {
    std::int64_t id = 0;
    std::int64_t accountId = 0;
    std::int64_t created = 0;
    std::string options;  // the order record's JSON, without its password
    int layers = 0;
    double lengthCm = 0.0;
    double widthCm = 0.0;
    int quantity = 0;
    std::string price;          // the total given, two decimals
    std::string originalPrice;  // before the discount
    int deliveryDays = 0;
    std::string designFile;  // the stored upload of the design files ("" for none)
    std::string designName;  // the archive name the desktop gave
    std::string jobSign;     // 32 random hexadecimal digits: the job's address holds them
    std::string jobState;    // "none" (no design files), "ready" or "failed"
    std::string jobFiles;    // the job's packed layer files, "??" between names
};

// The orders table of the service's database.
namespace order_store {

// Creates the table when it is missing.
bool Prepare(ServiceStore& store);
// The new order's number (0 when it could not be written).
std::int64_t Add(ServiceStore& store, const OrderRow& row);
bool Find(ServiceStore& store, std::int64_t id, OrderRow& row);
// Records how the order's job came out.
bool SetJob(ServiceStore& store, std::int64_t id, const std::string& state, const std::string& files);

}  // namespace order_store

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/service/areas/ShopCatalogue.h"
#include "programs/service/areas/ShopStore.h"

// The web shop's pages. `accountQuery` ("unionid=...&sign=...", empty for
// no account) goes into every form and link, so that the account stays
// known from page to page.
namespace shop_pages {

std::string Search(const std::string& text, const std::vector<const ShopPackage*>& found, const std::string& accountQuery);
std::string Cart(bool account, const std::vector<CartLine>& lines, const std::string& accountQuery);
std::string BomOrder(bool account, std::int64_t placed, const std::vector<BomOrderRow>& orders,
                     const std::string& fileUrl, const std::string& accountQuery);

}  // namespace shop_pages

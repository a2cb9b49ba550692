#pragma once

#include <string>

struct ServiceContext;

namespace service_packages {

// The program folder's component package database.
std::string PackagePath(const ServiceContext& context);
// The address the login names for the package database: empty when the
// program folder has none or the desktop's copy has the same MD5.
std::string PackageUrlFor(const ServiceContext& context, const std::string& clientMd5);

}  // namespace service_packages

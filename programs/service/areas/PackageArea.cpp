// Package data and updates: the download of the program folder's
// component package database, and the update files of the "updates" folder
// of the service's data folder when one is there (none by default).
#include "programs/service/areas/PackageArea.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "auditcore/intake/MD5.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/areas/ServiceAreaList.h"

namespace {

const char* const kPackageRoute = "/package/dfmbominfo.db";

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace service_packages {

std::string PackagePath(const ServiceContext& context) {
    return context.config.programDir + "/dfmbominfo.db";
}

std::string PackageUrlFor(const ServiceContext& context, const std::string& clientMd5) {
    std::string bytes;
    if (!ReadWhole(PackagePath(context), bytes) || bytes.empty()) return std::string();
    MD5 digest;
    digest.update(bytes);
    return digest.toString() == clientMd5 ? std::string() : context.HttpBase() + kPackageRoute;
}

}  // namespace service_packages

void RegisterPackageArea(ServiceRoutes& routes, ServiceContext& context) {
    routes.Api().Get(kPackageRoute, [&context](const httplib::Request&, httplib::Response& response) {
        std::string bytes;
        if (!ReadWhole(service_packages::PackagePath(context), bytes)) {
            response.status = 404;
            return;
        }
        response.set_content(bytes, "application/octet-stream");
    });
    // The update list and its files, as they lie in the folder; the list's
    // signature file is made by whoever publishes the update.
    const std::string updates = context.config.dataDir + "/updates";
    if (IsFolder(updates)) {
        routes.Api().set_mount_point("/update", updates);
        context.log.Line("update files served from " + updates);
    }
}

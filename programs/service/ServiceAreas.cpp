/*
 * Holds the one table that ServiceServers::Bind walks to register routes, once the ports are
 * bound; it is built on the first call and shared afterwards.
 */
#include "programs/service/ServiceRoutes.h"
#include "programs/service/areas/ServiceAreaList.h"

const std::vector<ServiceArea>& ServiceAreas() {
    static const std::vector<ServiceArea> areas = {
        {"accounts", &RegisterAccountArea},   {"usage records", &RegisterUsageArea},
        {"uploads", &RegisterUploadArea},     {"package data and updates", &RegisterPackageArea},
        {"impedance", &RegisterImpedanceArea}, {"orders and conversion", &RegisterOrderArea},
        {"web shop", &RegisterShopArea},
    };
    return areas;
}

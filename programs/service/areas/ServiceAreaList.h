/*
 * Declares the functions through which the service's areas add their routes at start. The two
 * classes are forward-declared, since references need no more, so including this header pulls in
 * neither definition.
 */
#pragma once

class ServiceRoutes;
struct ServiceContext;

// The registration function of each area, one file each under areas/.
void RegisterAccountArea(ServiceRoutes& routes, ServiceContext& context);
void RegisterUsageArea(ServiceRoutes& routes, ServiceContext& context);
void RegisterUploadArea(ServiceRoutes& routes, ServiceContext& context);
void RegisterPackageArea(ServiceRoutes& routes, ServiceContext& context);
void RegisterImpedanceArea(ServiceRoutes& routes, ServiceContext& context);
void RegisterOrderArea(ServiceRoutes& routes, ServiceContext& context);
void RegisterShopArea(ServiceRoutes& routes, ServiceContext& context);

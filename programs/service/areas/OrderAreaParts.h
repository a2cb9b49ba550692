#pragma once

#include <cstdint>
#include <string>

#include "deskshell/net/ServiceBody.h"

class ServiceRoutes;
struct ServiceContext;

// The parts of the orders and conversion area besides prices and orders,
// registered by RegisterOrderArea.

// The job server of the desktop's job loader: "/cam/queryResult" and the
// files of an order's job (OrderJobArea.cpp).
void RegisterOrderJobRoutes(ServiceRoutes& routes, ServiceContext& context);
// The design conversion: "PcbTransRequest" and "GetTransResultRequest"
// (ConversionArea.cpp).
void RegisterConversionRoutes(ServiceRoutes& routes, ServiceContext& context);
// The reply to an upload that asks for a conversion: code "0" with the
// prepared request to forward (a KiCad board, KiCad present), else code "5".
ServiceBody ConversionUploadReply(std::int64_t account, const std::string& storedName, const ServiceBody& request);

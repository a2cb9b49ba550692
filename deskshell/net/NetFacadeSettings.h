#pragma once

#include <QString>

// The network facade's settings of the build: keys of the [service] group of
// "DataTransManagement.ini" in the application folder, each with the build's
// default when the file or the key is missing.
namespace net_facade_settings {
// The dispatch service's host.
QString DispatchHost();
// The design-file upload endpoint.
QString UploadUrl();
// The service's HTTP API host (scheme, host, port): usage records go to
// it + "/operation", impedance calculations to it + "/impedance".
QString ApiHost();
QString OperationUrl();
QString ImpedanceUrl();
// The password of the component package databases the service distributes.
QString PackageDbPassword();
// The sales channel of the component-shop edition.
QString ShopChannel();
}  // namespace net_facade_settings

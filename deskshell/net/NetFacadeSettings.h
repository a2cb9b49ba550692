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
// The receive time-out of an interactive login, in milliseconds
// ("login_timeout_ms"; the client's default, 25000, when missing or not a
// positive number), so that a silent service cannot hold the dialog.
int LoginTimeoutMs();
// The update server's channel URL ("update_url", ending in "/" when set)
// and the channel folder of the downloads ("update_channel"); both empty by
// default, which turns the update check off.
QString UpdateUrl();
QString UpdateChannel();
// The sales channel of the component-shop edition.
QString ShopChannel();
// The order form's fixed values: the delivery region ("delivery_region",
// an English text the panel translates), the order site code ("order_tid")
// and the marker of the maker's internal sales channel ("internal_channel",
// a case-sensitive part of the sales channel), whose installations see no
// prices.
QString DeliveryRegion();
QString OrderSiteCode();
QString InternalChannel();
// The web shop's API host with its scheme ("shop_api_host") and the
// 32-character key its requests are signed with ("shop_sign_key"; empty by
// default: the deployment sets it).
QString ShopApiHost();
QString ShopSignKey();
// A PEM file of the CAs that https posts trust instead of the system's
// roots ("ca_bundle"). Without the key: the local service's certificate
// authority when the web shop's host is this machine and the service has
// made it, else empty: the system's roots.
QString CaBundle();

// Whether the host names this machine: 127.0.0.0/8, ::1 or "localhost".
bool IsLoopbackHost(const QString& host);
// An address of this machine with port 0 stands for the port the local
// service picked when it was started on port 0. Once the service of this
// run has said which ports it listens on, every such address names them:
// api_host, upload_url (the HTTP port) and shop_api_host (the shop port)
// as read here, the client's dispatch port and upload address, and the
// job loader's job server. Only in memory: the settings files keep port 0.
// A port of 0 leaves its addresses as the files say.
void UseLocalServicePorts(int dispatchPort, int httpPort, int shopPort);
}  // namespace net_facade_settings

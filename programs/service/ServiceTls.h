#pragma once

#include <string>

// The shop port's certificates, made once in the service's folder: a
// certificate authority of this installation ("ca.pem", with its key
// "ca.key") and a server certificate for 127.0.0.1 and localhost signed by
// it ("server.pem", "server.key"). Keys are P-256 and readable by the user
// only. The desktop trusts "ca.pem" for the loopback shop address.
namespace service_tls {

std::string CaCertificatePath(const std::string& folder);
std::string ServerCertificatePath(const std::string& folder);
std::string ServerKeyPath(const std::string& folder);

// Makes the four files unless all of them are there; false with `error`.
bool EnsureCertificates(const std::string& folder, std::string& error);

}  // namespace service_tls

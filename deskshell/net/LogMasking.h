#pragma once

#include <string>

// The text with the value of every member whose name holds "pass", "pwd",
// "token", "secret", "key" or "sign" (in any letter case: "password",
// "access_token", "union_pwd", "app_key", "sign") replaced by "***", at any
// depth, also inside JSON texts embedded as
// strings (an envelope's body, a body's orderinfo), however deeply escaped.
// Every other byte stays as it was, and text that is not JSON passes through
// unchanged apart from such members. Request and answer texts reach the
// service client's log only through this function.
std::string MaskSecrets(const std::string& text);

#pragma once

#include <string>
#include <vector>

#include <json/json.h>

#include "deskshell/net/ServiceRecords.h"

// The impedance request: a flat JSON object of its own (no envelope), signed
// with an MD5 over its members and the configured signing constant.
struct ServiceImpedanceRequest {
    int calcutype = 1;
    int incerse = 0;
    std::string CEr;
    std::string C1;
    std::string C2;
    std::string C3;
    std::string T1;
    std::string W1;
    std::string W2;
    std::string S1;
    std::string D1;
    std::string H1;
    std::string Er1;
    std::string H2;
    std::string Er2;
    std::string H3;
    std::string Er3;
    std::string H4;
    std::string Er4;
    std::string impedance;
    std::string version = "1.0";
    std::string unionuser;

    // The two integers, the 18 numbers with four decimals and the user.
    void FromImpedanceRequest(const ImpedanceRequest& request);
    // All 22 members, empty ones included, and "sign"; compact, ending with
    // one line feed.
    std::string ToJson() const;
};

// The signature of an impedance request object (every member but "sign"):
// MD5 in lower-case hexadecimal of "name=value&" for each member in
// ascending byte order of the names, then "key=" and the signing constant of
// ServiceState.
std::string ImpedanceSignature(const Json::Value& request);

// The reply of an impedance calculation.
struct ServiceImpedanceReply {
    std::string status;
    std::string msg;
    std::string impedance;
    std::vector<std::string> incersevalue;

    // true when the text was JSON; members of another type stay empty.
    bool FromJson(const std::string& text);
};

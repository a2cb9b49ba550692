#pragma once

#include <array>
#include <string>
#include <vector>

#include <json/json.h>

// The message body of the service protocol with its reply-data and tip
// records. Texts are narrow text (UTF-8 here, the system's code page of the
// wire records); the embedded members (orderinfo, pushdata, valuationinfo,
// result) hold JSON text and are never converted. A fresh record has every
// member empty; Reset applies the protocol's defaults.

// The tip of an application update in a login reply.
struct ServiceTipInfo {
    std::string appver;
    std::string status;
    std::vector<std::string> contents;

    // An object of the members set, or null when nothing is set.
    Json::Value ToValue() const;
    // Always 0; a value that is not an object leaves the record empty.
    int FromValue(const Json::Value& value);
};

// The reply-data record.
struct ServiceData {
    std::string severtime;
    std::string token;
    std::string gerbercount;
    std::string pcbcount;
    std::string allow;
    std::string pushdata;  // embedded JSON
    std::string adtranstime;
    std::string padstranstime;
    std::string proteltranstime;
    std::string allegrotranstime;
    std::string orderurl;
    std::string target;
    std::string valuationinfo;  // embedded JSON
    std::string pcburl;
    std::string syncurl;
    std::string remainlogingcnt;
    std::string remainlocktime;
    std::string firstlogin;
    std::string customer;
    std::string qq;
    std::string technical;
    std::string wx;
    std::string usernum;
    std::string username;
    std::string result;  // compact JSON text of the reply's result object
    std::string dburl;
    ServiceTipInfo tipinfo;

    void Reset();
    // Compact JSON, or empty text when none of the members that decide it is
    // set.
    std::string ToJson() const;
    // 0 read, -1 empty or not JSON (the record then holds its reset values).
    int FromJson(const std::string& text);
    // Always 0.
    int FromValue(const Json::Value& value);
};

// The message body of every request and reply.
struct ServiceBody {
    std::string loginmode;
    std::string areacode;
    std::string userid;
    std::string password;
    std::string mac;
    std::string appver;
    std::string type;
    std::string salesman;
    std::string backurl;
    std::string token;
    std::string transtype;
    std::string updatetype;
    std::string transTool;
    std::string md5;
    std::string pushflag;
    std::string check;
    std::string fileurl;
    std::string gerberresult;
    std::string gerberurl;
    std::string bomresult;
    std::string bomurl;
    std::string coordresult;
    std::string coordurl;
    std::string level;
    std::string gerbercount;
    std::string pcbcount;
    std::string dbmd5;
    std::string orderinfo;  // embedded JSON
    std::string code;
    std::string msg;
    ServiceData data;

    // The three results become "-1"; loginmode, areacode, updatetype,
    // pushflag, dbmd5 and orderinfo are kept; every other text is emptied and
    // the data record is reset.
    void Reset();
    // Compact JSON of the non-empty members, "backurl" always, the data
    // record as an embedded string when it writes anything.
    std::string ToJson() const;
    // 0 read, -1 empty or not JSON (the record then holds its reset values).
    int FromJson(const std::string& text);
};

// The service's error numbers and their texts.
struct ServiceError {
    int code;
    const char* text;
};
inline constexpr std::array<ServiceError, 9> kServiceErrors{{
    {1001, "incorrect data format"},
    {1002, "too many requests"},
    {1003, "too many login errors"},
    {1004, "wrong user name or password"},
    {1005, "invalid token"},
    {1006, "conversion in progress"},
    {1007, "call openapi error"},
    {1009, "invalid version"},
    {1010, "sync url error"},
}};

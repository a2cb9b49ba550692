#pragma once

#include <string>

#include "deskshell/net/ServiceEnvelope.h"

// The envelopes of the service client's requests, with the body members each
// request sets after the reset (the three results are always cleared, so no
// request sends "-1"). The login is never signed; the callers of the other
// requests sign them with SignEnvelope before writing them.

struct LoginRequestFields {
    std::string loginmode;
    std::string areacode;
    std::string userid;
    std::string password;  // plain; the request carries it enciphered
    std::string mac;
    std::string appver;
    int type = 0;
    std::string salesman;
    std::string redirect;  // the order page to use without the service
    std::string dbmd5;     // MD5 of the local package database
};

// The login: the caller's fields, the password enciphered with the service
// key, and as orderinfo a fresh order record with its defaults, the redirect,
// union_type "2" and tid "354".
ServiceEnvelope MakeLoginRequest(const LoginRequestFields& fields);
// Order valuation and order placement: token, stored user name and the
// order's JSON text.
ServiceEnvelope MakeOrderRequest(const std::string& orderInfoJson);
// A design file for conversion: token, stored user name, the conversion kind,
// the design tool, the file's MD5 and pushflag "1".
ServiceEnvelope MakeConversionRequest(int kind, const std::string& tool, const std::string& md5);
// A BOM or PCB file upload: token, stored user name and updatetype "1".
ServiceEnvelope MakeUploadRequest();
// A conversion result poll: the token and MD5 stored with the pending
// conversion.
ServiceEnvelope MakePollRequest(const std::string& token, const std::string& md5);

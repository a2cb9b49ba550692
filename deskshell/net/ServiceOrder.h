#pragma once

#include <string>

#include "deskshell/net/ServiceRecords.h"

// The wire record of an order (the body's embedded "orderinfo"). A fresh
// record holds the order form's defaults.
struct ServiceOrderInfo {
    std::string union_user;
    std::string union_pwd;  // enciphered by FromOrderInfoData
    std::string union_id;
    std::string union_type;
    std::string bwidth;
    std::string blength;
    std::string bcount;
    std::string bheight;
    std::string blayer;
    std::string lineweight = "6";
    std::string pbnum = "1";
    std::string testpoint = "0";
    std::string color = "绿色";
    std::string charcolor = "白色";
    std::string spray = "有铅喷锡";
    std::string cover = "过孔盖油";
    std::string copper = "1";
    std::string test;
    std::string deltime;
    std::string vias = "0.3";
    std::string bankong = "0";
    std::string impendance = "0";
    std::string bga = "0";
    std::string blind = "0";
    std::string address;
    std::string express = "顺丰快递";
    std::string invoice_type = "不需要";
    std::string insidecopper;
    std::string board_tg;
    std::string zknum;
    std::string cjh;
    std::string pcb_file_path;  // set by an order placement after its PCB upload
    std::string pcb_file_name;
    std::string cjarea = "0%";
    std::string units = "1";
    std::string layoutx;
    std::string layouty;
    std::string redirect;
    std::string tid;
    std::string note;

    // Every member from the order form (empty texts replace the defaults)
    // except the PCB file members, which end empty; the password enciphered
    // with the service key (empty when that fails).
    void FromOrderInfoData(const OrderInfoData& order);
    // Compact JSON of the non-empty members.
    std::string ToJson() const;
};

// The wire record of a valuation (the reply data's embedded
// "valuationinfo").
struct ServiceValuationInfo {
    std::string testfee;
    std::string plate;
    std::string gch;
    std::string clc;
    std::string bgafee;
    std::string pin;
    std::string copperfee;
    std::string colorfee;
    std::string sprayfee;
    std::string extraurgentfee;
    std::string viasfee;
    std::string bankongfee;
    std::string cjfee;
    std::string invoicefee;
    std::string expressage;
    std::string zkfee;
    std::string cutfee;
    std::string luocao;
    std::string luocheng;
    std::string total;
    std::string weight;
    std::string discount;
    std::string m;
    std::string order_style;
    std::string shipdate;
    std::string deltime;
    std::string discount_amount;

    // 0 read by the number-member rule (prices sent as numbers keep two
    // decimals); -1 empty or not JSON.
    int FromJson(const std::string& text);
    void ToOrderValuationResult(OrderValuationResult& result) const;
};

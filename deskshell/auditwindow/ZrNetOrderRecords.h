#pragma once

#include <QString>

#include "deskshell/net/ServiceRecords.h"

// The order form as the result and order panel fills it: 40 slots in this
// order, the member names being the keys under which the service's order
// record carries them. Slots 0, 1 and 35 are the panel's own; the network
// facade reads slots 2 to 34 and 36 to 39.
struct ZrNetOrderInfoData {
    QString unused0;        // slot 0
    QString unused1;        // slot 1
    QString union_type;     // slot 2
    QString bwidth;         // slot 3
    QString blength;        // slot 4
    QString bcount;         // slot 5: order quantity
    QString bheight;        // slot 6
    QString blayer;         // slot 7
    QString lineweight;     // slot 8
    QString pbnum;          // slot 9
    QString testpoint;      // slot 10
    QString color;          // slot 11
    QString charcolor;      // slot 12
    QString spray;          // slot 13
    QString cover;          // slot 14
    QString copper;         // slot 15
    QString test;           // slot 16
    QString deltime;        // slot 17
    QString vias;           // slot 18
    QString bankong;        // slot 19
    QString impendance;     // slot 20
    QString bga;            // slot 21
    QString blind;          // slot 22
    QString address;        // slot 23
    QString express;        // slot 24
    QString invoice_type;   // slot 25
    QString insidecopper;   // slot 26
    QString board_tg;       // slot 27
    QString zknum;          // slot 28
    QString cjh;            // slot 29
    QString cjarea;         // slot 30
    QString units;          // slot 31
    QString layoutx;        // slot 32
    QString layouty;        // slot 33
    QString pcb_file_path;  // slot 34: local PCB data sent with an order
    int layerCount = 0;     // slot 35: layer count sent
    int surfaceCode = 0;    // slot 36: surface finish code, handed back by the valuation
    QString redirect;       // slot 37
    QString tid = QStringLiteral("354");  // slot 38
    QString note;           // slot 39
};

// The service's price for an order form: the service's reply record (26
// fees and values and the discount amount), then the form's quantity and
// its surface finish code.
struct ZrNetOrderValuationResult : OrderValuationResult {
    ZrNetOrderValuationResult() { discount_amount = QStringLiteral("0"); }
    QString bcount;
    int surfaceCode = 0;
};

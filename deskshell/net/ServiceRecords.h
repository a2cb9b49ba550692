#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// The plain records that travel between the service client and the rest of
// the program: requests filled by the network facade and the answers it
// reads. Value types with generated copies; Qt's implicit sharing keeps the
// copies cheap and independent.

// One trace-impedance calculation. Lengths are in the service's units (the
// facade multiplies millimetres by 1000).
struct ImpedanceRequest {
    int calcutype = 1;
    int incerse = 0;  // non-zero: inverse calculation towards impedance
    double CEr = 0;
    double C1 = 0;
    double C2 = 0;
    double C3 = 0;
    double T1 = 0;
    double W1 = 0;
    double W2 = 0;
    double S1 = 0;
    double D1 = 0;
    double H1 = 0;
    double Er1 = 0;
    double H2 = 0;
    double Er2 = 0;
    double H3 = 0;
    double Er3 = 0;
    double H4 = 0;
    double Er4 = 0;
    double impedance = 0;
    QString unionuser;
};

// The answer of an impedance calculation; status -1 and -2 are the client's
// own failures.
struct ImpedanceResponse {
    int status = -1;
    QString msg;
    double impedance = 0;
    QVector<double> incersevalue;
};

// One PCB order as the order form gives it.
struct OrderInfoData {
    QString union_user;
    QString union_pwd;  // plain here; enciphered on the wire
    QString union_id;
    QString union_type;
    QString bwidth;
    QString blength;
    QString bcount;
    QString bheight;
    QString blayer;
    QString lineweight;
    QString pbnum;
    QString testpoint;
    QString color;
    QString charcolor;
    QString spray;
    QString cover;
    QString copper;
    QString test;
    QString deltime;
    QString vias;
    QString bankong;
    QString impendance;
    QString bga;
    QString blind;
    QString address;
    QString express;
    QString invoice_type;
    QString insidecopper;
    QString board_tg;
    QString zknum;
    QString cjh;
    QString pcbLocalPath;  // the PCB data to upload with the order; never sent
    QString cjarea;
    QString units;
    QString layoutx;
    QString layouty;
    QString redirect;
    QString tid;
    QString note;
};

// The service's price calculation, decimal texts as the service sent them.
struct OrderValuationResult {
    QString testfee;
    QString plate;
    QString gch;
    QString clc;
    QString bgafee;
    QString pin;
    QString copperfee;
    QString colorfee;
    QString sprayfee;
    QString extraurgentfee;
    QString viasfee;
    QString bankongfee;
    QString cjfee;
    QString invoicefee;
    QString expressage;
    QString zkfee;
    QString cutfee;
    QString luocao;
    QString luocheng;
    QString total;
    QString weight;
    QString discount;
    QString m;
    QString order_style;
    QString shipdate;
    QString deltime;
    QString discount_amount;
};

// The answer of a login, or one conversion result.
struct ResultData {
    int pcbcount = 0;
    int gerbercount = 0;
    int gerberresult = -1;  // -10: fetching the archive failed
    int bomresult = -1;
    int coordresult = -1;
    int level = 0;
    QString md5;
    QString gerberurl;  // after download: the local folder
    QString bomurl;
    QString coordurl;
    int code = -1;
    int remainlogingcnt = 0;
    int remainlocktime = 0;
    int firstlogin = 0;
    QString customer;
    QString qq;
    QString technical;
    QString wx;
    QString usernum;
    QString username;
    QString tipAppver = QString(QLatin1String(""));  // empty, not null
    int tipStatus = -1;
    QString orderurl;
    QString syncurl;
    QString dburl;
    QVector<QString> tipContents;
};

// One usage-statistics record.
struct OperationRecorde {
    QString unionuser;
    QString ip;
    QString operationtype;
    QString desc;
    QString layercnt;
    int firstlogin = 0;
    QString mac;
    int boardthick = 0;
    int impecalculation = 0;
    int impeexport = 0;
    QString bommd5;
    QString creattime;
};

Q_DECLARE_METATYPE(ResultData)
Q_DECLARE_METATYPE(OrderInfoData)
Q_DECLARE_METATYPE(OrderValuationResult)
Q_DECLARE_METATYPE(OperationRecorde)

// Registers "ResultData", "OrderInfoData", "OrderValuationResult" and
// "OperationRecorde" with Qt's meta-type system under exactly these names, so
// that queued signals can carry them. The service client's constructor calls
// it; calling it again does no harm.
void RegisterServiceMetaTypes();

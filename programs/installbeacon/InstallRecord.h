#pragma once

#include <QDateTime>
#include <QNetworkInterface>
#include <QString>
#include <QVector>

#include "deskshell/net/ServiceRecords.h"

// The install reporter's usage record: one record of operation 41
// (installation) or 42 (removal) with the machine's addresses and the time.
namespace install_record {

// What the record needs to know of a network interface.
struct InterfaceInfo {
    QNetworkInterface::InterfaceFlags flags;
    QString hardwareAddress;  // "00:1A:2B:3C:4D:5E", empty when it has none
};

// The system's interfaces, in the order the system lists them.
QVector<InterfaceInfo> SystemInterfaces();

// The hardware address of the first interface that is up, running, not the
// loopback and has one, without its colons; empty when none qualifies.
QString MacText(const QVector<InterfaceInfo>& interfaces);

// The first IPv4 address of a lookup of the machine's own host name, in
// dotted-decimal form; empty when there is none.
QString Ipv4Text();

// "yyyy-MM-dd hh:mm:ss +0000" of the moment in UTC.
QString UtcTimeText(const QDateTime& moment);

// The operation of a first argument: 41 for "0", 42 for "1", 0 (nothing to
// send) for anything else.
int OperationOf(const QString& argument);

// The record of the operation (41 or 42): its description is the user
// interface's text for that id.
OperationRecorde MakeRecord(int operation, const QString& mac, const QString& ip, const QString& time);

// The operation-record endpoint: PELLORA_OPERATION_URL from the environment
// when set, else the address built in (the service's API host + "/operation").
QString OperationUrl();

}  // namespace install_record

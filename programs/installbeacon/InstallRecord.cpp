/*
 * Gathers the parts of an install or removal usage record and puts them together. A lookup that
 * finds nothing gives an empty string, and an unknown argument gives operation 0, so the caller
 * must stop on 0 before MakeRecord, which describes any id but 41 as a removal.
 */
#include "programs/installbeacon/InstallRecord.h"

#include <QHostAddress>
#include <QHostInfo>

namespace install_record {

QVector<InterfaceInfo> SystemInterfaces() {
    QVector<InterfaceInfo> list;
    for (const QNetworkInterface& entry : QNetworkInterface::allInterfaces()) {
        list.append(InterfaceInfo{entry.flags(), entry.hardwareAddress()});
    }
    return list;
}

QString MacText(const QVector<InterfaceInfo>& interfaces) {
    for (const InterfaceInfo& entry : interfaces) {
        const bool usable = entry.flags.testFlag(QNetworkInterface::IsUp) &&
                            entry.flags.testFlag(QNetworkInterface::IsRunning) &&
                            !entry.flags.testFlag(QNetworkInterface::IsLoopBack);
        // An interface without an address is passed over and the search goes on. The entry is
        // const and remove() edits in place, hence the copy.
        if (usable && !entry.hardwareAddress.isEmpty()) return QString(entry.hardwareAddress).remove(':');
    }
    return QString();
}

QString Ipv4Text() {
    // This blocks until the lookup ends; a failed lookup has no addresses and falls through to the
    // empty string.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
    }
    return QString();
}

QString UtcTimeText(const QDateTime& moment) {
    // The offset is fixed text, true only because toUTC() runs first.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + QStringLiteral("+0000");
}

int OperationOf(const QString& argument) {
    if (argument == QLatin1String("0")) return 41;
    if (argument == QLatin1String("1")) return 42;
    return 0;
}

OperationRecorde MakeRecord(int operation, const QString& mac, const QString& ip, const QString& time) {
    OperationRecorde record;
    record.unionuser = mac;
    record.ip = ip;
    record.operationtype = QString::number(operation);
    record.desc = operation == 41 ? QStringLiteral("软件安装") : QStringLiteral("软件卸载");
    record.layercnt = QStringLiteral("0");
    record.firstlogin = 0;
    record.mac = mac;
    record.creattime = time;
    return record;
}

QString OperationUrl() {
    const QString configured = qEnvironmentVariable("PELLORA_OPERATION_URL");
    return configured.isEmpty() ? QStringLiteral(PELLORA_OPERATION_URL_DEFAULT) : configured;
}

}  // namespace install_record

// installbeacon: the installer runs it after installing ("0") and before
// removing ("1") the application; each run sends one usage record to the
// operation-record endpoint. It reads no settings file and always exits 0.
#include <QCoreApplication>
#include <QDateTime>

#include "deskshell/net/ServiceUsage.h"
#include "programs/installbeacon/InstallRecord.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int operation = arguments.size() >= 2 ? install_record::OperationOf(arguments.at(1)) : 0;
    if (operation == 0) return 0;
    const QString mac = install_record::MacText(install_record::SystemInterfaces());
    const OperationRecorde record = install_record::MakeRecord(
        operation, mac, install_record::Ipv4Text(), install_record::UtcTimeText(QDateTime::currentDateTimeUtc()));
    // Enciphered with the service key; the result is of no consequence.
    UploadUsageRecords(QVector<OperationRecorde>{record}, install_record::OperationUrl(), 1,
                       UsageRecordForm::EightFields);
    return 0;
}

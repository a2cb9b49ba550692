#include "deskshell/net/ZrNetConnect.h"

#include <QCoreApplication>

#include "deskshell/shell/ZrBasicSettings.h"

namespace {

ZrNetConnect* g_net = nullptr;

}  // namespace

ZrNetConnect::ZrNetConnect(QObject* parent) : QObject(parent) {}

ZrNetConnect* ZrNetConnect::GetInstance()
{
    if (!g_net) g_net = new ZrNetConnect(QCoreApplication::instance());
    return g_net;
}

void ZrNetConnect::UpdatePackageFile()
{
    if (m_packageAddress.isEmpty()) return;
}

QString ZrNetConnect::GetCachePath() const
{
    return ZrBasicSettings().GetCachePath();
}

void ZrNetConnect::AddOperationRecord(const ZrOperationInfo&)
{
    if (m_loginState != 1) return;
}

int ZrNetConnect::UpLoadFile(const QString&, QString& md5, QString& designType)
{
    md5.clear();
    designType.clear();
    return 1;
}

void ZrNetConnect::StopProcessResult() {}

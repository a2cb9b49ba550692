#include "deskshell/shell/ZrRecentlyFile.h"

#include <QCoreApplication>

ZrRecentlyFile::ZrRecentlyFile(QObject* parent) : QObject(parent) {}

ZrRecentlyFile* ZrRecentlyFile::GetInstance() {
    static ZrRecentlyFile* instance = new ZrRecentlyFile(QCoreApplication::instance());
    return instance;
}

ZrJobFileInfo ZrRecentlyFile::GetJobFileInfo(uint id) const {
    auto it = fileRecords.constFind(id);
    if (it != fileRecords.constEnd()) return it.value();
    ZrJobFileInfo missing;
    missing.valid = false;
    return missing;
}

void ZrRecentlyFile::StoreJobFileInfo(uint id, const ZrJobFileInfo& info) { fileRecords.insert(id, info); }

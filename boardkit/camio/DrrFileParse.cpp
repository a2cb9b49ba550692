#include "boardkit/camio/DrrFileParse.h"

DrrFileParse* DrrFileParse::Create() {
    return new DrrFileParse();
}

DrrFileParse::~DrrFileParse() = default;

void DrrFileParse::Release() {
    delete this;
}

#include "boardkit/camio/ExtrepParse.h"

ExtrepParse* ExtrepParse::Create() {
    return new ExtrepParse();
}

ExtrepParse::~ExtrepParse() = default;

void ExtrepParse::Release() {
    delete this;
}

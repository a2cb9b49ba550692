#include "boardkit/camio/FileFormat.h"

FileFormat* FileFormat::Create() {
    return new FileFormat();
}

FileFormat::~FileFormat() = default;

void FileFormat::Release() {
    delete this;
}

// The placement file reader: the first byte chooses the file's name, and
// with it the reading (".csv", ".txt" lower-case text, ".TXT" quoted text,
// ".xls" and ".xlsx" as an HTML table); the rest is the file.
#include "auditcore/bomsmt/SmtInquire.h"
#include "boardkit/model/ZrStringUtil.h"
#include "fuzz/FuzzTarget.h"

PELLORA_FUZZ_TARGET(placement) {
    if (size == 0) return 0;
    static const char* const kSuffixes[] = {".csv", ".txt", ".TXT", ".xls", ".xlsx"};
    fuzz::TempFile file(data + 1, size - 1, kSuffixes[data[0] % 5]);
    SmtInquire inquire;
    inquire.SetFileDir(ZrStringToWString(file.Path()));
    return 0;
}

// The ".xlsx" workbook reader (the zip package, the workbook, its
// relationships, the sheets and shared strings) behind the BOM loader and
// the coordinate sheet reader.
#include "fuzz/FuzzWorkbook.h"

PELLORA_FUZZ_TARGET(bom_xlsx) { return fuzz::ReadWorkbookAsTheProgramDoes(data, size, ".xlsx"); }

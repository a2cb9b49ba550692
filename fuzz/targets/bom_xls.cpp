// The ".xls" workbook reader (Compound File container, BIFF5 and BIFF8
// records) behind the BOM loader and the coordinate sheet reader.
#include "fuzz/FuzzWorkbook.h"

PELLORA_FUZZ_TARGET(bom_xls) { return fuzz::ReadWorkbookAsTheProgramDoes(data, size, ".xls"); }

/*
 * Registers the record types by name, which Qt needs before queued signals can carry them.
 */
#include "deskshell/net/ServiceRecords.h"

void RegisterServiceMetaTypes() {
    qRegisterMetaType<ResultData>("ResultData");
    qRegisterMetaType<OrderInfoData>("OrderInfoData");
    qRegisterMetaType<OrderValuationResult>("OrderValuationResult");
    qRegisterMetaType<OperationRecorde>("OperationRecorde");
}

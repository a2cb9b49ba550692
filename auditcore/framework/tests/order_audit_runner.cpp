// Starts an order audit the way the batch program does: the archive path and
// the order JSON as arguments. The exit code is the audit's result, or 1
// when the command line is refused.
#include "auditcore/framework/AutoGcAuditFlow.h"

int main(int argc, char** argv) {
    AutoGcAuditFlow flow;
    if (!flow.ParseCmdLine(argc, argv)) return 1;
    return flow.StartAudit();
}

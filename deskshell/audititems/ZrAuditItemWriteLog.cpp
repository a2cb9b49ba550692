/*
 * Empty bodies for the item's two log methods: calling them writes nothing.
 */
#include "deskshell/audititems/ZrAuditItem.h"

void ZrAuditItem::writeAuditLog() {}

void ZrAuditItem::WriteLogValues(FILE*) {}

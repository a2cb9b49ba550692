#include "auditcore/testsupport/TestBoard.h"

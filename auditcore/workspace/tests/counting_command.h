#pragma once

#include "auditcore/workspace/ZrUndoStack.h"

// An undo command that counts its undos and redos.
struct CountingCommand : UndoCommand {
    int* undos;
    int* redos;
    CountingCommand(int* u, int* r) : undos(u), redos(r) {}
    void undo() override { ++*undos; }
    void redo() override { ++*redos; }
};

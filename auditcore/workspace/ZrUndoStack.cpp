/*
 * Moves recorded edits between done and undone by stepping m_index over one vector. Each change
 * ends in Notify, so observers find the vector and the index already in step. push and takeBack
 * first cut off the undone tail; undo, redo and takeBack return without a notice when nothing
 * applies.
 */
#include "auditcore/workspace/ZrUndoStack.h"

#include "auditcore/workspace/ZrWorkspace.h"

ZrUndoStack::ZrUndoStack(ZrWorkspace* owner) : m_owner(owner) {}

ZrUndoStack::~ZrUndoStack() {
    // The owner is going: tell no one of it.
    m_owner = nullptr;
    // The notice that clear ends with still reaches the global workspace's subject, but no longer
    // the owner.
    clear();
}

void ZrUndoStack::DropUndone() {
    while (static_cast<int>(m_commands.size()) > m_index) {
        delete m_commands.back();
        m_commands.pop_back();
    }
}

void ZrUndoStack::push(UndoCommand* command) {
    DropUndone();
    m_commands.push_back(command);
    ++m_index;
    Notify(false);
}

void ZrUndoStack::undo() {
    if (m_index == 0) return;
    m_commands[m_index - 1]->undo();
    --m_index;
    Notify(true);
}

void ZrUndoStack::redo() {
    if (m_index == static_cast<int>(m_commands.size())) return;
    m_commands[m_index]->redo();
    ++m_index;
    Notify(true);
}

void ZrUndoStack::takeBack(int k) {
    if (k < 0 || k >= m_index) return;
    DropUndone();
    UndoCommand* c = m_commands[static_cast<size_t>(k)];
    c->undo();
    m_commands.erase(m_commands.begin() + k);
    // With three done commands and k = 1, the third moves down to position 1 and m_index goes from
    // 3 to 2.
    --m_index;
    delete c;
    Notify(true);
}

void ZrUndoStack::clear() {
    while (!m_commands.empty()) {
        UndoCommand* c = m_commands.back();
        m_commands.pop_back();
        c->clear();
        delete c;
    }
    m_index = 0;
    Notify(true);
}

void ZrUndoStack::Notify(bool modelChanged) {
    ++m_changes;
    if (modelChanged && m_owner) m_owner->NotifyModelChanged();
    if (m_owner) m_owner->NotifyBoardChanged(ZrWorkspace::BoardChange::Edit);
    ZrWorkspace::GetGlobalWorkspace()->GetSubject()->notify();
}

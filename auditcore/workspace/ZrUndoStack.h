#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZrWorkspace;

// One recorded edit. The edit is made by its caller; the command only knows
// how to take it back (undo) and make it again (redo). clear frees what the
// command keeps outside the board, before the stack destroys it.
class UndoCommand {
public:
    explicit UndoCommand(UndoCommand* parent = nullptr) { (void)parent; }
    UndoCommand(const UndoCommand&) {}
    UndoCommand& operator=(const UndoCommand&) { return *this; }
    virtual ~UndoCommand() = default;

    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void clear() {}
};

// The recorded edits of a workspace. Commands at positions below index are
// done; those from index on were undone and can be redone. The stack owns its
// commands. After every change it notifies the global workspace's subject;
// after undo, redo and clear it tells its owning workspace that the model
// changed, so that the current operation drops what it holds.
class ZrUndoStack {
public:
    explicit ZrUndoStack(ZrWorkspace* owner = nullptr);
    ~ZrUndoStack();
    ZrUndoStack(const ZrUndoStack&) = delete;
    ZrUndoStack& operator=(const ZrUndoStack&) = delete;

    // Destroys the undone commands (last first, without their clear), then
    // records the command without running it.
    void push(UndoCommand* command);
    void undo();
    void redo();
    // Clears and destroys every command, last first; notifies also when empty.
    void clear();
    // The command at position k (0 first), or null.
    UndoCommand* command(int k) const {
        return k >= 0 && k < static_cast<int>(m_commands.size()) ? m_commands[static_cast<size_t>(k)] : nullptr;
    }
    // Undoes the done command at position k out of order and destroys it,
    // together with the undone commands (they may refer to what it did);
    // the done commands above it stay done. For a command whose changes no
    // later edit concerns.
    void takeBack(int k);
    bool canUndo() const { return m_index != 0; }
    bool canRedo() const { return m_index != static_cast<int>(m_commands.size()); }
    int count() const { return static_cast<int>(m_commands.size()); }
    int index() const { return m_index; }
    std::string text(int) const { return m_text; }
    std::string undoText() const { return m_text; }
    std::string redoText() const { return m_text; }
    // Counts every change of the stack (push, undo, redo, clear), so an
    // observer can tell which stack a notification came from.
    std::uint64_t changeCount() const { return m_changes; }

private:
    void Notify(bool modelChanged);
    // Destroys the undone commands, last first, without their clear.
    void DropUndone();

    ZrWorkspace* m_owner;
    int m_index = 0;
    std::uint64_t m_changes = 0;
    std::string m_text;
    std::vector<UndoCommand*> m_commands;
};

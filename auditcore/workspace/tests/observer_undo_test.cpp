/*
 * Checks the observer list and the undo stack, mostly by the order and number of calls they make.
 * A stack reports each effective push, undo, redo and clear to the observers of the global
 * workspace's subject, even when it was created on its own. A stack that belongs to a workspace
 * also tells the current operation that the model has changed, though not on a push.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auditcore/workspace/ZrObserver.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "auditcore/workspace/ZrWorkspace.h"

namespace {

struct CountingObserver : ZrObserver {
    int undoState = 0;
    int clicked = 0;
    void updateUndoState() override { ++undoState; }
    void onUpdatemMouseClcked() override { ++clicked; }
};

// Attached to the global subject for the length of a test.
struct GlobalObserver : CountingObserver {
    GlobalObserver() { ZrWorkspace::GetGlobalWorkspace()->GetSubject()->attach(this); }
    ~GlobalObserver() override { ZrWorkspace::GetGlobalWorkspace()->GetSubject()->detach(this); }
};

// Writes what happens to it into a shared log.
struct LoggedCommand : UndoCommand {
    std::string name;
    std::vector<std::string>* log;
    LoggedCommand(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    ~LoggedCommand() override { log->push_back("~" + name); }
    void undo() override { log->push_back("undo " + name); }
    void redo() override { log->push_back("redo " + name); }
    void clear() override { log->push_back("clear " + name); }
};

}  // namespace

TEST(Subject, DuplicatesAreCalledPerEntryAndOneDetachRemovesAll) {
    ZrSubject subject;
    CountingObserver a, b;
    subject.notify();  // empty: nothing
    subject.attach(&a);
    subject.attach(&b);
    subject.attach(&a);
    subject.notify();
    subject.DrawNotify();
    // a was attached twice and gets two calls from each kind of notification, while b gets one.
    EXPECT_EQ(a.undoState, 2);
    EXPECT_EQ(a.clicked, 2);
    EXPECT_EQ(b.undoState, 1);
    subject.detach(&a);
    subject.notify();
    // The single detach removed both entries of a, so its count stays at 2 and only b moves on.
    EXPECT_EQ(a.undoState, 2);
    EXPECT_EQ(b.undoState, 2);
    EXPECT_EQ(subject.size(), 1u);
    ZrDrawLineOperationObserver quiet;
    subject.attach(&quiet);
    subject.notify();
    subject.DrawNotify();
}

TEST(Subject, ObserverDetachedDuringANotificationIsNotCalledAfterwards) {
    ZrSubject subject;
    struct Detacher : ZrObserver {
        ZrSubject* s;
        ZrObserver* victim;
        int calls = 0;
        // Removes another observer from within the notification, while the subject is still going
        // through its list.
        void updateUndoState() override {
            ++calls;
            s->detach(victim);
        }
    };
    CountingObserver victim;
    Detacher d;
    d.s = &subject;
    d.victim = &victim;
    // The detacher is attached first, so the victim's turn is still to come when it is removed.
    subject.attach(&d);
    subject.attach(&victim);
    subject.notify();
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(victim.undoState, 0);
}

TEST(UndoStack, NothingToDoNotifiesNobodyButClearAlwaysNotifies) {
    GlobalObserver watch;
    ZrUndoStack stack;
    stack.undo();
    stack.redo();
    // Undo and redo on an empty stack change nothing and therefore report nothing.
    EXPECT_EQ(watch.undoState, 0);
    stack.clear();
    EXPECT_EQ(watch.undoState, 1);
    // An index beyond the stack gives an empty text.
    EXPECT_EQ(stack.text(7), "");
    EXPECT_FALSE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());
}

TEST(UndoStack, PushAfterUndoDestroysUndoneCommandsLastFirstWithoutClear) {
    GlobalObserver watch;
    std::vector<std::string> log;
    {
        ZrUndoStack stack;
        stack.push(new LoggedCommand("A", &log));
        stack.push(new LoggedCommand("B", &log));
        stack.undo();
        stack.undo();
        EXPECT_FALSE(stack.canUndo());
        EXPECT_TRUE(stack.canRedo());
        EXPECT_EQ(stack.count(), 2);
        EXPECT_EQ(stack.index(), 0);
        // With both commands undone the index is 0, so the push first destroys B and then A
        // without calling clear on them, and C becomes the only entry.
        stack.push(new LoggedCommand("C", &log));
        EXPECT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.index(), 1);
        EXPECT_EQ(watch.undoState, 5);  // push, push, undo, undo, push
        stack.undo();
        stack.redo();
        stack.redo();  // nothing left to redo
        // The undo and the first redo raise the count from 5 to 7; the second redo has nothing to
        // do and adds none.
        EXPECT_EQ(watch.undoState, 7);
        // Marks the end of the scope in the log: what follows it comes from the stack's
        // destructor, which clears C before destroying it.
        log.push_back("end");
    }
    const std::vector<std::string> expected = {"undo B", "undo A", "~B",      "~A", "undo C",
                                               "redo C", "end",    "clear C", "~C"};
    EXPECT_EQ(log, expected);
}

TEST(UndoStack, ClearRunsEveryClearBeforeDestroyingLastFirst) {
    std::vector<std::string> log;
    ZrUndoStack stack;
    stack.push(new LoggedCommand("A", &log));
    stack.push(new LoggedCommand("B", &log));
    stack.undo();
    stack.clear();
    // Each command is cleared and destroyed before the next one is touched, from the last to the
    // first, and B is cleared although it was already undone.
    const std::vector<std::string> expected = {"undo B", "clear B", "~B", "clear A", "~A"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(stack.index(), 0);
    EXPECT_EQ(stack.count(), 0);
}

namespace {

// Counts the model-changed notices it gets.
struct WatchingOperation : ZrOperation {
    int* changes;
    explicit WatchingOperation(int* c) : changes(c) {}
    OperationType GetOperationType() override { return OPERATION_SINGLE_SELECT; }
    void OnModelChanged() override { ++*changes; }
};

struct Nothing : UndoCommand {
    void undo() override {}
    void redo() override {}
};

}  // namespace

TEST(UndoStack, WorkspaceStackTellsTheOperationAfterUndoRedoAndClearButNotPush) {
    ZrWorkspace* ws = ZrWorkspace::Create();
    int changes = 0;
    // The workspace destroys its current operation; hand it one that counts.
    delete ws->operation;
    ws->operation = new WatchingOperation(&changes);
    ZrUndoStack* stack = ws->GetUndoStack();
    stack->push(new Nothing);
    EXPECT_EQ(changes, 0);
    stack->undo();
    stack->redo();
    stack->clear();
    // One notice each for undo, redo and clear; the push added none.
    EXPECT_EQ(changes, 3);
    ws->Release();
}

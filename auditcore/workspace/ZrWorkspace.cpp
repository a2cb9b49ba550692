// Workspace lifecycle, ownership, the process-wide state and the operation
// framework.
#include "auditcore/workspace/ZrWorkspace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "auditcore/workspace/ZrMessages.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/IniFile.h"
#include "platform/MessageTarget.h"

namespace {

// Shared by every workspace and thread. The relaxed accesses carry only the flag itself and order
// no other memory between threads.
std::atomic<bool> g_interrupt{false};

// The keys of the layer-name settings and the standard-layer index each names.
struct LayerKey {
    const char* key;
    EnumStandardLayer index;
};
// Init both writes and reads the settings file through this table, so a key added here is handled
// in both directions. The index is the enumerator's value, not the row's position.
const LayerKey kLayerKeys[] = {
    {"gto", static_cast<EnumStandardLayer>(6)},           {"gts", static_cast<EnumStandardLayer>(4)},
    {"gtl", static_cast<EnumStandardLayer>(0)},           {"InnerPrefix", static_cast<EnumStandardLayer>(1)},
    {"InnerPrefix_N", static_cast<EnumStandardLayer>(2)}, {"gbl", static_cast<EnumStandardLayer>(3)},
    {"gbs", static_cast<EnumStandardLayer>(5)},           {"gbo", static_cast<EnumStandardLayer>(7)},
    {"drl", static_cast<EnumStandardLayer>(14)},          {"gko", static_cast<EnumStandardLayer>(12)},
};

// $XDG_DATA_HOME/Pellora, or ~/.local/share/Pellora when it is unset or not
// absolute.
std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/Pellora";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/Pellora";
}

// Decodes one code point per round, taking the number of continuation bytes from the lead byte.
// Malformed input never stops it: a bad byte becomes one question mark and decoding resumes at the
// very next byte, so E2 82 41 gives two question marks and then A.
std::wstring Utf8ToWide(const std::string& s) {
    std::wstring out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Rejects a byte that cannot start a sequence and a sequence that would run past the end
        // of the string, which keeps the reads at i + k in range. For a plain ASCII byte the added
        // 1 makes the bound impossible to reach.
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(L'?');
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte: C3 A9 has extra = 1 and mask 1F, so cp
        // starts as 3 and becomes (3 << 6) | 29 hex = E9.
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(L'?');
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

ZrWorkspace* ZrWorkspace::Create() {
    return new ZrWorkspace();
}

// Pairs with Create, since the destructor is protected. The caller's pointer is dangling after
// this call.
void ZrWorkspace::Release() {
    delete this;
}

// The constructor must not lead back here, because re-entering the initialisation of a local
// static is undefined. Making an undo stack is fine: it sends no notice until its first change.
ZrWorkspace* ZrWorkspace::GetGlobalWorkspace() {
    // Never destroyed: observers detach from its subject in destructors that
    // may run late in process shutdown.
    static ZrWorkspace* global = new ZrWorkspace();
    return global;
}

void ZrWorkspace::setInterrupt(bool on) {
    g_interrupt.store(on, std::memory_order_relaxed);
}

bool ZrWorkspace::getInterrupt() {
    return g_interrupt.load(std::memory_order_relaxed);
}

ZrWorkspace::ZrWorkspace() {
    job = ZrJob::Create();
    job->SetJobName(L"default");
    // There is no message window yet; SetMsgWindow hands it to this operation later.
    operation = ZrSingleSelectOperation::Create();
    operation->SetWorkspace(this);

    const std::string folder = UserDataFolder();
    std::error_code ec;
    // Must come before Init, which writes the settings file into this folder. A failure is not
    // reported here; Init then finds that it cannot open the file and leaves the layer names as
    // they are.
    std::filesystem::create_directories(folder, ec);
    userFolder = Utf8ToWide(folder);

    pcbColors[0] = {0x4B5B00, 0x187E1D, 0x0B6603};
    pcbColors[1] = {0x4C1C03, 0x832B00, 0x481008};
    pcbColors[2] = {0x2E2824, 0x231B15, 0x2D2828};
    pcbColors[3] = {0x020248, 0x2217BD, 0x12127C};
    pcbColors[4] = {0x020841, 0x1C90DD, 0x1E5171};
    pcbColors[5] = {0x020841, 0xF5F5F5, 0xFFFFFF};
    surfColors[0] = 0x01BFDA;
    surfColors[1] = 0xC6C6C6;
    surfColors[2] = 0xC1B4DD;
    // These strings are compared with the button name passed to MouseOperatorFun.
    mouseShortcuts[MOUSE_PAN] = "right";
    mouseShortcuts[MOUSE_ZOOM] = "mid";

    subject = std::make_unique<ZrSubject>();
    undoStack = std::make_unique<ZrUndoStack>(this);
    Init();
}

ZrWorkspace::~ZrWorkspace() {
    // Undo commands look at the board's entities: they go first.
    undoStack.reset();
    // These operations had their Release when AttachOperation replaced them, so they are only
    // destroyed. The current one below still needs both steps.
    m_retired.clear();
    if (operation) {
        operation->Release();
        delete operation;
        operation = nullptr;
    }
    DestroyView();
    if (job) job->Release();
    job = nullptr;
    dirFont.reset();
}

// On the first run this writes the current standard names out as a template; on later runs it
// applies the names found in the file. The constructor calls it, so each new workspace applies the
// file again.
void ZrWorkspace::Init() {
    const std::string path = UserDataFolder() + "/DMFLayer.ini";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << "[LayerConfig]\n";
        for (const LayerKey& k : kLayerKeys)
            out << k.key << "=" << ZrWStringToUTF8(ZrLayer::GetLayerStandard(k.index).c_str()) << "\n";
        return;
    }
    for (const LayerKey& k : kLayerKeys) {
        const std::string value = platform::GetProfileString(path, "LayerConfig", k.key, "", 255);
        // A missing key or an empty value keeps the name already in force, so a partly filled file
        // is valid.
        if (!value.empty()) ZrLayer::SetLayerStandard(k.index, Utf8ToWide(value));
    }
}

// The parser is made on the first call and reused afterwards; until then GetDirFont returns null.
void ZrWorkspace::SetDirFont(const std::vector<std::string>& lines, const std::string& name) {
    if (!dirFont) dirFont = std::make_unique<ZrFontParse>();
    fontName = name;
    dirFont->SetDirFont(lines, name);
}

void ZrWorkspace::SetMsgWindow(platform::MessageTarget* target) {
    msgWnd = target;
    // Only a running single selection learns of the new target at once. Other kinds keep the
    // target they were given when they were set up.
    if (auto* single = dynamic_cast<ZrSingleSelectOperation*>(operation)) single->SetDisplayWnd(target);
}

void ZrWorkspace::Send(std::uint32_t code) {
    platform::SendTo(msgWnd, platform::Message::Plain(code));
}

// Null both without a job and for a job without a work step, so callers need a single check.
ZrStep* ZrWorkspace::WorkStep() const {
    return job ? job->GetWorkStep() : nullptr;
}

// ---- Import guard ----

ZrWorkspace::ImportGuard::ImportGuard(ZrWorkspace* w) : m_w(w) {
    // Waits here until an input scope on another thread has ended. The mutex is recursive, so a
    // nested guard on the same thread passes straight through.
    m_w->m_jobMutex.lock();
    // fetch_add returns the previous depth, so only the outermost guard records its thread and
    // forgets an older pending redraw.
    if (m_w->m_importDepth.fetch_add(1) == 0) {
        m_w->m_importThread.store(std::this_thread::get_id());
        m_w->m_pendingRedraw.store(-1);
    }
}

ZrWorkspace::ImportGuard::~ImportGuard() {
    // fetch_sub returns the depth before the subtraction, so 1 means that the outermost guard is
    // ending. The depth is then already 0, and the pending redraw no longer counts as asked for
    // during an import, although the job's lock is still held while it runs.
    if (m_w->m_importDepth.fetch_sub(1) == 1) {
        const int pending = m_w->m_pendingRedraw.exchange(-1);
        if (pending >= 0) m_w->RunRedraw(static_cast<Redraw>(pending));
    }
    m_w->m_jobMutex.unlock();
}

// ---- Operations ----

OperationType ZrWorkspace::GetOperationType() const {
    return operation ? operation->GetOperationType() : OPERATION_NONE;
}

// Takes ownership of op whatever the result; after false the pointer must not be used. On success
// the replaced operation gets its Release at once, but its destruction may be put off by Retire.
bool ZrWorkspace::AttachOperation(ZrOperation* op) {
    ZrStep* step = WorkStep();
    if (!step) {
        // Never used again: destroyed without its closing messages.
        delete op;
        return false;
    }
    // Also switches the mode off again when any other kind of operation is attached.
    step->SetNetBoardMode(op->GetOperationType() == OPERATION_BOARD_NET_SELECT);
    FlushRetired();
    if (operation) {
        operation->Release();
        // The call may come from a handler of this very operation, so deleting it here could
        // destroy an object whose method is still running.
        Retire(operation);
    }
    operation = op;
    op->SetWorkspace(this);
    // Sent last, so that a receiver that asks for the current operation finds the new one with its
    // workspace set.
    Send(zrmsg::kOperationAttached);
    return true;
}

void ZrWorkspace::Retire(ZrOperation* op) {
    m_retired.emplace_back(op);
    if (m_inputDepth == 0) FlushRetired();
}

void ZrWorkspace::FlushRetired() {
    // A nonzero depth means that an input handler is still on the stack. The outermost InputScope
    // calls this again once it has counted down to 0.
    if (m_inputDepth == 0) m_retired.clear();
}

void ZrWorkspace::NotifyBoardChanged(BoardChange change) {
    platform::SendTo(msgWnd, platform::Message::Plain(zrmsg::kBoardChanged, static_cast<std::intptr_t>(change),
                                                      reinterpret_cast<std::intptr_t>(this)));
}

void ZrWorkspace::NotifyModelChanged() {
    // An operation may replace itself here; it is destroyed afterwards.
    InputScope scope(this);
    if (operation) operation->OnModelChanged();
}

// When an operation of this type is already current nothing happens, and prepare is not run
// either. Otherwise prepare runs before the attach, while the new operation has no workspace set
// by this class yet.
template <class Op, class Prepare>
void ZrWorkspace::Install(OperationType type, bool sendReplaced, Prepare prepare) {
    if (GetOperationType() == type) return;
    Op* op = Op::Create();
    prepare(op);
    AttachOperation(op);
    if (sendReplaced) Send(zrmsg::kOperationReplaced);
}

namespace {
// Gives the operation the workspace's message window.
struct WithDisplay {
    platform::MessageTarget* target;
    template <class Op>
    void operator()(Op* op) const {
        op->SetDisplayWnd(target);
    }
};
// Lets kinds that are given no message window go through the same Install call.
const auto kNoDisplay = [](ZrOperation*) {};
}  // namespace

void ZrWorkspace::SetSingleSelectOperation() {
    Install<ZrSingleSelectOperation>(OPERATION_SINGLE_SELECT, true, WithDisplay{msgWnd});
}
void ZrWorkspace::SetRectSelectOperation() {
    Install<ZrRectSelectOperation>(OPERATION_RECT_SELECT, true, WithDisplay{msgWnd});
}
void ZrWorkspace::SetNetSelectOperation() {
    Install<ZrNetSelectOperation>(OPERATION_NET_SELECT, true, kNoDisplay);
}
void ZrWorkspace::SetBoardNetSelectOperation() {
    Install<ZrBoardNetSelectOperation>(OPERATION_BOARD_NET_SELECT, true, kNoDisplay);
}
void ZrWorkspace::SetPolylineSelectOperation() {
    Install<ZrPolylineSelectOperation>(OPERATION_POLYLINE_SELECT, true, kNoDisplay);
}
void ZrWorkspace::SetZoomAreaOperation() {
    Install<ZrZoomAreaOperation>(OPERATION_ZOOM_AREA, true, WithDisplay{msgWnd});
}
void ZrWorkspace::SetMeasureOperation(platform::UiWindow* measureTypeWindow) {
    // Capturing by reference is fine because Install runs the lambda before it returns and does
    // not keep it.
    Install<ZrMeasureOperation>(OPERATION_MEASURE, false, [&](ZrMeasureOperation* op) {
        op->SetDisplayWnd(msgWnd);
        op->SetMeasureTypeWnd(measureTypeWindow);
    });
}
// The drawing kinds prompt through SetDisplayWnd before they are attached.
void ZrWorkspace::SetAddSegOperation() {
    Install<ZrAddSegOperation>(OPERATION_ADD_SEG, false, WithDisplay{msgWnd});
}
void ZrWorkspace::SetAddPadSegOperation() {
    Install<ZrAddPadOperation>(OPERATION_ADD_PAD, false, WithDisplay{msgWnd});
}
void ZrWorkspace::SetAddArcOperation() {
    Install<ZrAddArcOperation>(OPERATION_ADD_ARC, false, WithDisplay{msgWnd});
}
void ZrWorkspace::SetAddPolygonOperation() {
    Install<ZrAddPolygonOperation>(OPERATION_ADD_POLYGON, false, WithDisplay{msgWnd});
}

void ZrWorkspace::SetAddStampHoleOperation(StampHoleParam param) {
    // A running stamp-hole tool takes the new parameters in place, so it is neither replaced nor
    // announced again.
    if (auto* current = dynamic_cast<ZrAddStampHoleOperation*>(operation)) {
        current->SetParam(param);
        return;
    }
    platform::SendTo(msgWnd, platform::Message::Plain(zrmsg::kStatusText));
    auto* op = ZrAddStampHoleOperation::Create();
    op->SetDisplayWnd(msgWnd);
    op->SetParam(param);
    AttachOperation(op);
}

// With immediate the operation serves as a one-time helper: it adds the text, is never attached
// and is deleted here, while single selection becomes current. Without it the operation is
// attached and lives on. When a text is already being placed, both arguments are ignored.
void ZrWorkspace::SetAddStringOperation(ZrString* text, bool immediate) {
    if (GetOperationType() != OPERATION_ADD_STRING) {
        auto* op = ZrAddStringOperation::Create(text, immediate);
        if (immediate) {
            ZrStep* step = WorkStep();
            // Without a work step and a work layer nothing is added, and the current operation
            // stays.
            if (step && step->GetWorkLayer()) {
                // AttachOperation normally does this; the helper is never attached, so it needs
                // its workspace set by hand before it adds the text.
                op->SetWorkspace(this);
                op->AddToWorkLayerref(GetSelectableLayers());
                auto* single = ZrSingleSelectOperation::Create();
                single->SetDisplayWnd(msgWnd);
                AttachOperation(single);
            }
            // Made only to add the text once.
            delete op;
        } else {
            op->SetDisplayWnd(msgWnd);
            AttachOperation(op);
        }
    }
    // Reached on every path. It prompts a text operation that is current, new or old; after an
    // immediate add the cast gives null and nothing happens.
    if (auto* current = dynamic_cast<ZrAddStringOperation*>(operation)) current->SetDisplayWnd(msgWnd);
}

void ZrWorkspace::CancelAddStringOperation() {
    if (GetOperationType() != OPERATION_ADD_STRING) return;
    // Takes the text preview geometry out of the overlay before the repaint is asked for, as the
    // repaint would otherwise still show it.
    if (selectionSpirit) selectionSpirit->ClearGeo();
    Invalidate(true);
    Send(zrmsg::kClearStatus);
    auto* single = ZrSingleSelectOperation::Create();
    single->SetDisplayWnd(msgWnd);
    AttachOperation(single);
}

void ZrWorkspace::setMouseShortcut(const std::string& button, MousePressOperator op) {
    // Only entries made in the constructor, pan and zoom, can be rebound; another operator is
    // ignored.
    for (auto& entry : mouseShortcuts)
        if (entry.first == op) entry.second = button;
}

void ZrWorkspace::MouseOperatorFun(const std::string& button, platform::Point point) {
    // While an import runs or another thread holds the job's lock, the event is dropped rather
    // than waited for.
    InputScope scope(this, InputScope::Entry::Try);
    if (!scope) return;
    for (const auto& entry : mouseShortcuts) {
        if (entry.second != button) continue;
        if (entry.first == MOUSE_PAN) {
            // A pan does not start during a zoom, but the move is still passed on.
            if (!isZoom) isPan = true;
            MyProcMsgMouseMove(point);
        } else if (entry.first == MOUSE_ZOOM) {
            isZoom = true;
            MyProcMsgMouseMove(point);
        }
        // Only the first match acts. If pan and zoom share a button, the one with the smaller
        // MousePressOperator value wins.
        return;
    }
}

// ---- Key state ----

void ZrWorkspace::SetDefaultKeyState(int vkey, bool down) {
    m_defaultKeys[vkey] = down;
}

bool ZrWorkspace::KeyHeld(int vkey) const {
    // An attached view host decides alone; states stored by SetDefaultKeyState count only without
    // one.
    if (clientWnd) return clientWnd->isDown(vkey);
    const auto it = m_defaultKeys.find(vkey);
    // A key that was never set reads as not held.
    return it != m_defaultKeys.end() && it->second;
}

bool ZrWorkspace::IsShiftKeyDown() const {
    return KeyHeld(platform::vk::kShift);
}

bool ZrWorkspace::IsCtrlKeyDown() const {
    return KeyHeld(platform::vk::kControl);
}

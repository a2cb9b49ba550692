#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "auditcore/outline/PictureSize.h"
#include "auditcore/workspace/ZrArchiveDamage.h"
#include "auditcore/workspace/ZrObserver.h"
#include "auditcore/workspace/ZrOperation.h"
#include "auditcore/workspace/ZrOperations.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"
#include "platform/ViewHost.h"

namespace platform {
class Bitmap;
class FilePicker;
class MessageTarget;
}  // namespace platform

class LayerAnalyze;
class SimulationPicGen;
class ZrContext;
class ZrEntity;
class ZrFontParse;
class ZrJob;
class ZrLayerref;
class ZrLayerPictures;
class ZrSpirit;
class ZrSpiritMeasure;
class ZrSpiritMouse;
class ZrSpiritOrigin;
class ZrSpiritPoint;
class ZrStep;
class ZrString;

// How pointer positions are snapped to the features under the cursor.
enum SnapType : int {
    SNAP_OFF = 0,
    SNAP_GRID = 1,
    SNAP_CENTER = 2,
    SNAP_SKELETON = 3,
    SNAP_EDGE = 4,
    SNAP_INTERSECTION = 5,
    SNAP_MIDPOINT = 6,
    SNAP_PROFILE = 7,
    SNAP_ARC_CENTER = 8,
};

// Snap settings; the user interface writes the four filters directly.
struct ZrSnap {
    SnapType snapType = SNAP_OFF;
    bool snapLine = true;
    bool snapArc = true;
    bool snapPad = true;
    bool snapSurface = true;
};

// What the measure operation measures.
enum MeasureType : int {
    MEASURE_TYPE_0 = 0,  // point to point
    MEASURE_CONTOURS = 1,
    MEASURE_NETS = 2,
    MEASURE_ANNULAR_RING = 3,
    MEASURE_CENTERS = 4,
};

// The document of one board view: the open job with everything needed to
// show and edit it in one window (drawing context, overlays, the current
// interactive operation, undo stack, observer subject, view and input state).
// The library holds one more, the global workspace, whose subject is the
// process's notification hub.
//
// Threads: a workspace belongs to the thread of its view host. While an
// import runs on another thread (ImportGuard), every input entry point does
// nothing and painting only shows the last frame; redraws asked for off the
// view's thread are posted to it.
class ZrWorkspace : public platform::InputSink {
public:
    static ZrWorkspace* Create();
    virtual void Release();
    // Made on first use and kept to the end of the process.
    static ZrWorkspace* GetGlobalWorkspace();

    ZrWorkspace(const ZrWorkspace&) = delete;
    ZrWorkspace& operator=(const ZrWorkspace&) = delete;

    // Re-reads the layer-name settings file, writing it when it is missing.
    void Init();

    // One interrupt flag for the whole process.
    static void setInterrupt(bool on);
    static bool getInterrupt();

    // Accessors.
    ZrJob* GetCurJob() const { return job; }
    // Counts the jobs this workspace has held: it changes whenever the job is
    // replaced, so a panel that keeps the job's layers can tell that they are
    // gone even when the new job was allocated at the old one's address.
    std::uint64_t GetJobSerial() const { return m_jobSerial.load(); }
    ZrUndoStack* GetUndoStack() const { return undoStack.get(); }
    ZrSubject* GetSubject() const { return subject.get(); }
    ZrContext* GetActiveContext() const { return context; }
    ZrSpirit* GetSpirit() const { return selectionSpirit; }
    ZrSpiritMeasure* GetSpiritMeasure() const { return measureSpirit; }
    ZrSpiritMouse* GetSpiritMouse() const { return mouseSpirit; }
    ZrSpiritOrigin* GetSpiritOrigin() const { return originSpirit; }
    ZrSpiritPoint* GetSpiritPoint() const { return pointSpirit; }
    MeasureType GetMeasureType() const { return measureType; }
    void SetMeasureType(MeasureType t) { measureType = t; }
    ZRUnitType GetCurUnitMode() const { return curUnitMode; }
    void SetCurUnitMode(ZRUnitType u) { curUnitMode = u; }
    SnapType GetSnapType() const { return snap.snapType; }
    int GetSnapSize() const { return snapSize; }
    void setWorkSpaceIsActive(bool on) { m_isActive = on; }
    bool isActive() const { return m_isActive; }
    void setActiveWindow(bool on) { m_isActiveWindow = on; }
    bool isActiveWindow() const { return m_isActiveWindow; }
    void setFileId(unsigned id) { fileId = id; }
    unsigned getFileId() const { return fileId; }
    void SetBanMsg(const bool& on) { banMsg = on; }
    bool GetBanMsg() const { return banMsg; }
    bool GetCanAppendJob() const { return canAppendJob; }
    // The layer files of the last Gerber import or append that end before
    // their end-of-file command; they were read as far as they go.
    const std::vector<std::wstring>& TruncatedFiles() const { return truncatedFiles; }
    // What the last ODB++ import lacked when its archive was damaged or cut
    // short; an empty reason when it was whole or the import read no archive.
    const ZrArchiveDamage& LastArchiveDamage() const { return archiveDamage; }
    // Whether the open job was read from an ODB++ job: its layers keep the
    // matrix's order.
    bool JobFromOdb() const { return jobFromOdb; }
    void SetPCBColor(const int& index) { pcbColor = index; }
    int GetPCBColor() const { return pcbColor; }
    void SetSurf(const int& index) { surf = index; }
    int GetSurf() const { return surf; }
    void SetIsSilk(const bool& on) { isSilk = on; }
    bool GetIsSilk() const { return isSilk; }
    ZrFontParse* GetDirFont() const { return dirFont.get(); }
    std::string GetFontName() const { return fontName; }
    const std::wstring& GetUserFolder() const { return userFolder; }
    const std::map<std::int32_t, std::vector<std::uint32_t>>& GetPcbColors() const { return pcbColors; }
    const std::map<std::int32_t, std::uint32_t>& GetSurfColors() const { return surfColors; }
    platform::MessageTarget* GetMsgWindow() const { return msgWnd; }
    platform::ViewHost* GetClientWindow() const { return clientWnd; }

    // Overlays.
    void PushBackSpirit(ZrSpirit* spirit);
    void RemoveSpirit(ZrSpirit* spirit);
    void PushBackSpiritPtr(std::shared_ptr<ZrSpirit> spirit);
    void ClearAllSpirit();
    const std::vector<ZrSpirit*>& GetSpirits() const { return spirits; }
    const std::vector<std::shared_ptr<ZrSpirit>>& GetSharedSpirits() const { return sharedSpirits; }

    void SetDirFont(const std::vector<std::string>& lines, const std::string& name);

    // Messages.
    void SetMsgWindow(platform::MessageTarget* target);

    // The board window.
    void AttachClientWindow(platform::ViewHost* host);
    bool MsgWndProc(const platform::ViewEvent& event) override;
    // Without a host the key state reports nothing held unless set here.
    void SetDefaultKeyState(int vkey, bool down);
    bool IsShiftKeyDown() const;
    bool IsCtrlKeyDown() const;

    // Button functions, window pixels.
    void MyMsgLButtonDown(platform::Point point);
    void MyMsgLButtonDbClick(platform::Point point);
    void MyProcMsgRButtonDown(platform::Point point);
    void MyProcMsgRButtonUp(platform::Point point);
    void MyProcMsgMouseMove(platform::Point point);
    void MyProcMsgMButtonDown(platform::Point point);
    void MyProcMsgMButtonUp(platform::Point point);
    bool GetIsPan() const { return isPan; }
    bool GetIsZoom() const { return isZoom; }
    void KeyPress(unsigned key);
    void WheelMouseCursor(bool grow);
    platform::Point GetLastPoint() const { return platform::Point{lastX, lastY}; }

    // View control.
    void Zoom(platform::Point point, double factor);
    void ZoomHome();
    void MidZoomHome();
    void WorldRedraw();
    // The view moved or scaled, or layers were shown or hidden, and nothing
    // else changed: the picture is made again from the layer pictures that
    // still fit (a pan keeps them and draws the strips that came into view).
    // On the view's thread with a window, what cannot be drawn at once is
    // drawn in slices between the window's events, over a coarse picture
    // shown meanwhile; the next step stops them. Elsewhere, or with changed
    // layers, it is WorldRedraw.
    void ViewRedraw();
    // Whether the picture of the last step is still being drawn in slices.
    bool IsDrawing() const { return m_drawing; }
    // The layer pictures of the view; null before the first redraw.
    const ZrLayerPictures* GetLayerPictures() const { return m_pictures.get(); }
    void ReDraw();
    void ViewPortRedraw();
    void SwitchNegViewState();
    void SetCurrentDC();
    void switchAlignmentline();
    void Switchgrablayer();
    void Switchworklayers();
    void SetMidMouse(bool midZoomHomeFlag, bool mouseMode) {
        midZoomHome = midZoomHomeFlag;
        isMouseMode = mouseMode;
    }
    bool getIsMouseMode() const { return isMouseMode; }
    bool getMidZoomHome() const { return midZoomHome; }
    void SetImageZoomable(bool on) { imageZoomable = on; }
    void SetImageTopSide(bool on) { imageTopSide = on; }

    // Board pictures (ZrWorkspaceImage.cpp). A side flag is true for the top
    // side. Scale is screen pixels per millimetre.
    //
    // Switches the picture view and stores side, zooming and scale; when
    // showing without zooming it places the view's lower-left corner on the
    // board (profile box, else the side's layers) at the scale. No redraw.
    void SetShowImage(const bool& show, const bool& topSide, const bool& zoomable, const double& scale);
    void GetShowImageParam(bool& show, bool& topSide, bool& zoomable, double& scale) const;
    // Rebuilds the context's cached picture of the stored side. A picture
    // that cannot be composed leaves the cached one as it was.
    void UpdateImage();
    // The side's board picture written to the file, the encoder chosen by
    // the extension; false without a job or work step or when it fails.
    bool saveImage(std::string path, bool topSide);
    // The side's solder-mask and silkscreen picture written to the file.
    bool saveImageTest(std::string path, bool topSide);
    // The side's board picture as a bitmap the caller owns, or null. A
    // positive maxSide caps the picture's longest side in pixels (the
    // density drops to fit).
    std::unique_ptr<platform::Bitmap> getImage(bool topSide, int maxSide = 0);
    // The side's solder-mask and silkscreen picture and its box in board
    // millimetres (the box is untouched when there is no picture); maxSide
    // as above.
    std::unique_ptr<platform::Bitmap> getImageTest(bool topSide, BoundBox& box, int maxSide = 0);
    // The same two pictures handed out at the size fit gives for the size
    // they are composed at, scaled band by band while composed (area
    // averaging), so that a picture drawn smaller is never held at full
    // size; null when fit gives no size.
    std::unique_ptr<platform::Bitmap> getImage(bool topSide, int maxSide, const PictureFit& fit);
    std::unique_ptr<platform::Bitmap> getImageTest(bool topSide, BoundBox& box, int maxSide, const PictureFit& fit);
    // The drill layers reaching the side, in input order: through drills and
    // those starting at the smallest span start (top) or ending at the
    // largest span end (bottom).
    std::vector<ZrLayerref*> getValidDrls(std::vector<ZrLayerref*> drills, bool topSide);
    // The board-shape layer of the outline layer: clones of the outline with
    // one flagged surface per closed ring of lines inside the profile. Built
    // once and held by the outline layer, which releases it with itself or
    // when its entities change; null when the step has no profile.
    ZrLayerref* GetGkoSimulationLayer(ZrLayerref* outline);

    // Snapping.
    void SetSnapType(SnapType type);
    ZrSnap snap;

    // Operations.
    OperationType GetOperationType() const;
    ZrOperation* getOperation() const { return operation; }
    void SetSingleSelectOperation();
    void SetRectSelectOperation();
    void SetNetSelectOperation();
    void SetBoardNetSelectOperation();
    void SetPolylineSelectOperation();
    void SetZoomAreaOperation();
    void SetMeasureOperation(platform::UiWindow* measureTypeWindow);
    void SetAddSegOperation();
    void SetAddPadSegOperation();
    void SetAddArcOperation();
    void SetAddPolygonOperation();
    void SetAddStampHoleOperation(StampHoleParam param);
    // Starts placing the text, or with immediate adds it at once to the work
    // and affected layers and returns to single selection. While a text is
    // being placed the current one is kept and only prompted again.
    void SetAddStringOperation(ZrString* text, bool immediate);
    // Ends text placing, back to single selection; nothing for other tools.
    void CancelAddStringOperation();
    void SetInverseSelectOperation();
    void setMouseShortcut(const std::string& button, MousePressOperator op);
    void MouseOperatorFun(const std::string& button, platform::Point point);
    // Tells the current operation that the model changed under it.
    void NotifyModelChanged();
    // What changed on the board: its features (an edit, undo, redo, the
    // undo history cleared), the job (another one opened, or closed), its
    // layers (added or deleted by a tool), or a DFM run took it or gave it
    // back.
    enum class BoardChange : std::intptr_t { Edit = 1, Job = 2, Layers = 3, Run = 4 };
    // Tells the message target (zrmsg::kBoardChanged, this workspace's
    // address as the key) after every change of the board, so that every
    // panel that shows part of it lets go of what it kept. Called after the
    // change; from another thread the message is queued.
    void NotifyBoardChanged(BoardChange change);

    // Feature edits (ZrWorkspaceEdit.cpp). The caller makes the change; the
    // item edit records it on this workspace's undo stack as one undoable
    // command that redraws the board of the workspace passed in. Each marks
    // the layers of the listed entities changed and their nets stale.
    void ItemAdd(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list);
    // Recorded before the entities are moved by the offset.
    void ItemMoved(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, AcGeVector2d offset);
    void ItemCopy(ZrLayerref* layer, std::vector<ZrEntity*> list);
    void ItemMirror(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, const AcGePoint2d& point,
                    const int& axis, const bool& copy, const bool& aboutPoint);
    void ItemRotate(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, AcGePoint2d centre, double angle);
    // Resizes the listed entities by amount (mil) with the join mode and
    // records it; undo restores each one exactly as it was.
    void ItemResize(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, double amount, int mode);
    // before: free copies of the listed entities made before the resize, one
    // each, which the command takes over; undo and redo restore the exact
    // geometry into the same entity objects.
    void ItemResize(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, double amount, int mode,
                    std::vector<ZrEntity*> before);
    // Recorded after the entities were taken out of their layers.
    void ItemDelete(ZrWorkspace* w, std::vector<ZrEntity*> list);
    void dCodeModify(ZrWorkspace* w, std::vector<ZrEntity*> list, double oldRadius, double newRadius);

    // The layers of the work step with the work or affect flag, in step order.
    std::vector<ZrLayerref*> GetSelectableLayers() const;
    // Move (or copy) the selected features with two clicks.
    void SetMoveOperation(bool copy);
    // The features a move would take, each once.
    void GetOperationEntity(std::vector<ZrEntity*>& out);
    // The joint box of those features; outline draws it in the overlay.
    BoundBox getSelectEntity(bool outline);
    bool isFindSelectEntity();
    // Deletes the selection undoably; wholeLayer also empties each selectable
    // layer on which nothing is selected.
    void deleteEntitys(bool wholeLayer);
    // Opening designs. A path list holds one path after another, each
    // ended by "\n"; text after the last line feed is ignored.
    static void SetFilePicker(platform::FilePicker* picker);
    bool GetFilePath(std::wstring& paths);
    bool GerberFileCheck(std::wstring paths);
    void GerberFileOpen(std::wstring paths, platform::MessageTarget* report, platform::MessageTarget* renameReport,
                        bool convertPads);
    void GerberFileImport(std::wstring paths, platform::MessageTarget* report, platform::MessageTarget* renameReport,
                          bool convertPads);
    void AppendAnotherJob(std::wstring paths, bool convertPads);
    bool TgzImport(const std::wstring& extractFolder, const std::wstring& archive);
    void RoutingFileOpen(std::wstring paths);
    void CloseOldJob();

    // Held by every import (and by dropping the job) while it runs: input is
    // ignored, and redraws wait until it ends. Guards nest (an import that
    // drops the job first); the outermost one ends the import. An import
    // started on another thread waits for the input handler the view's thread
    // is running to return, so the two never touch the job at once.
    class ImportGuard {
    public:
        explicit ImportGuard(ZrWorkspace* w);
        ~ImportGuard();
        ImportGuard(const ImportGuard&) = delete;
        ImportGuard& operator=(const ImportGuard&) = delete;

    private:
        ZrWorkspace* m_w;
    };
    bool IsImporting() const { return m_importDepth.load() > 0; }
    // An import runs on a thread other than the caller's.
    bool IsImportingElsewhere() const {
        return m_importDepth.load() > 0 && m_importThread.load() != std::this_thread::get_id();
    }

    // Import progress, polled by the user interface.
    std::atomic<int> total{0};
    std::atomic<int> done{0};
    // The current operation; read by the user interface.
    ZrOperation* operation = nullptr;

protected:
    ZrWorkspace();
    ~ZrWorkspace() override;

private:
    // Counts the input entry points running; replaced operations are
    // destroyed when the outermost one returns. A scope holds the job's lock
    // (m_jobMutex) while it lasts. An entry point of the view's events takes
    // it only when no import runs or holds it (Entry::Try: it is then not
    // held and the event is ignored); a notice from inside the workspace
    // waits for it (Entry::Wait), on an import's own thread at once.
    class InputScope {
    public:
        enum class Entry { Wait, Try };
        explicit InputScope(ZrWorkspace* w, Entry entry = Entry::Wait) : m_w(w) {
            if (entry == Entry::Try)
                m_held = !w->IsImporting() && w->m_jobMutex.try_lock();
            else
                w->m_jobMutex.lock();
            if (m_held) ++m_w->m_inputDepth;
        }
        ~InputScope() {
            if (!m_held) return;
            if (--m_w->m_inputDepth == 0) m_w->FlushRetired();
            m_w->m_jobMutex.unlock();
        }
        explicit operator bool() const { return m_held; }
        InputScope(const InputScope&) = delete;
        InputScope& operator=(const InputScope&) = delete;

    private:
        ZrWorkspace* m_w;
        bool m_held = true;
    };
    enum class Redraw { Paint, World, Home };

    // Installs the operation when there is a job with a work step (true);
    // otherwise destroys it at once (false).
    bool AttachOperation(ZrOperation* op);
    // The setters: unless the current operation has the type, makes an Op,
    // prepares it, attaches it and sends 1186 when asked.
    template <class Op, class Prepare>
    void Install(OperationType type, bool sendReplaced, Prepare prepare);
    void Retire(ZrOperation* op);
    void FlushRetired();
    void Send(std::uint32_t code);
    bool KeyHeld(int vkey) const;
    // When the call must run on the view's thread instead, posts it and
    // returns true.
    bool DeferRedraw(Redraw kind);
    void RunRedraw(Redraw kind);
    void WorldRedrawNow();
    ZrLayerPictures& Pictures();
    void PostDrawSlice(int generation);
    void DrawSlice(int generation);
    void ZoomHomeNow();
    void ReDrawNow();
    void Invalidate(bool erase);
    AcGePoint2d ToBoard(platform::Point p) const;
    AcGePoint2d SnapPoint(AcGePoint2d p);
    ZrStep* WorkStep() const;
    void CreateView();
    void DestroyView();
    // Places the view at imageScale from its own lower-left corner.
    void FitImageView();
    // The setup of the saved and handed-out pictures: the work step's layers
    // classified into the analysis, the view fitted, the generator's view and
    // colours set (the board's, or the mask-and-silkscreen ones). False
    // without a work step.
    bool PrepareImage(bool topSide, bool boardPicture, LayerAnalyze& analyze, SimulationPicGen& gen);
    void GerberFileImportNow(std::wstring paths, platform::MessageTarget* report, platform::MessageTarget* renameReport,
                             bool convertPads);

    bool ProcMsgSize(int width, int height);
    bool ProcMsgPaint();
    bool ProcMsgMouseMove(platform::Point p);
    bool ProcMsgMouseWheel(const platform::ViewEvent& e);
    bool ProcMsgKeyDown(int key);
    void CycleRoutLoops();
    void DoubleClickHighlight(AcGePoint2d p);
    void CursorFollow(platform::Point p);

    platform::ViewHost* clientWnd = nullptr;
    // The layer pictures of the view, made on first use; the number of the
    // last redraw step, which a pending slice must carry to go on; whether
    // slices are pending.
    std::shared_ptr<ZrLayerPictures> m_pictures;
    int m_drawGeneration = 0;
    bool m_drawing = false;
    platform::MessageTarget* msgWnd = nullptr;
    ZrContext* context = nullptr;
    ZrJob* job = nullptr;
    ZrSpirit* selectionSpirit = nullptr;
    ZrSpiritOrigin* originSpirit = nullptr;
    ZrSpiritMouse* mouseSpirit = nullptr;
    ZrSpiritMeasure* measureSpirit = nullptr;
    ZrSpiritPoint* pointSpirit = nullptr;
    std::vector<ZrSpirit*> spirits;
    std::vector<std::shared_ptr<ZrSpirit>> sharedSpirits;
    int lastX = 0;
    int lastY = 0;
    int cursorScreenX = 0;
    int cursorScreenY = 0;
    bool isPan = false;
    bool isZoom = false;
    int zoomAnchorX = 0;
    int zoomAnchorY = 0;
    MeasureType measureType = MEASURE_TYPE_0;
    ZRUnitType curUnitMode = ZR_UNIT_INCH;
    int snapSize = 8;
    bool imageTopSide = true;
    bool imageZoomable = false;
    double imageScale = 1.0;
    bool banMsg = false;
    unsigned lastKey = 0;
    int pcbColor = 0;
    int surf = 0;
    bool isSilk = true;
    std::unique_ptr<ZrFontParse> dirFont;
    std::string fontName;
    std::map<std::int32_t, std::vector<std::uint32_t>> pcbColors;
    std::map<std::int32_t, std::uint32_t> surfColors;
    bool canAppendJob = false;
    std::vector<std::wstring> truncatedFiles;
    ZrArchiveDamage archiveDamage;
    bool jobFromOdb = false;
    std::unique_ptr<ZrSubject> subject;
    std::unique_ptr<ZrUndoStack> undoStack;
    bool m_isActive = false;
    bool m_isActiveWindow = true;
    std::wstring userFolder;
    unsigned fileId = 0;
    std::map<MousePressOperator, std::string> mouseShortcuts;
    bool midZoomHome = false;
    bool isMouseMode = false;

    // Replaced operations waiting for the running input handler to return.
    std::vector<std::unique_ptr<ZrOperation>> m_retired;
    int m_inputDepth = 0;
    // Held by an import for its whole run and by each input scope: the job,
    // the operation and m_retired change under it.
    std::recursive_mutex m_jobMutex;
    std::atomic<int> m_importDepth{0};
    std::atomic<std::thread::id> m_importThread{};
    std::atomic<std::uint64_t> m_jobSerial{1};
    // The last redraw asked for while an import ran.
    std::atomic<int> m_pendingRedraw{-1};
    // Expires with the workspace, so that posted redraws can tell.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::map<int, bool> m_defaultKeys;
};

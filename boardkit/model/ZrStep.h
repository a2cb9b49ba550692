#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrObject.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "geometry/AcGePoint2d.h"

class DrrFileParse;
class ExtrepParse;
class ZrContext;
class ZrEntity;
class ZrGeo;
class ZrGeoShape;
class ZrJob;
class ZrLayer;
class ZrLayerref;
class ZrStep;

// One step-and-repeat instance: an nx by ny grid of copies of another step
// of the same job. Copy (i, j) puts the repeated step's datum at position +
// (i offset x, j offset y); each copy is mirrored about the datum (mirror y
// reflects x, mirror x reflects y), turned clockwise by the angle and then
// placed. The box and the drawing use this one placement.
//
// Instances are not copied: a copy would share the list link.
class ZrRepeat {
public:
    static ZrRepeat* Create();
    virtual void Release();
    virtual ~ZrRepeat();

    ZrRepeat(const ZrRepeat&) = delete;
    ZrRepeat& operator=(const ZrRepeat&) = delete;

    list_head* GetLink() { return &m_link; }
    static ZrRepeat* FromLink(list_head* link) { return static_cast<ZrOwnedLink<ZrRepeat>*>(link)->owner; }
    ZrStep* GetOwner() const { return m_pOwner; }
    void SetOwner(ZrStep* owner) { m_pOwner = owner; }

    // A null name sets the empty name.
    void SetStepName(const wchar_t* name) { m_stepName = name ? name : L""; }
    const wchar_t* GetStepName() const { return m_stepName.c_str(); }
    void SetPosition(AcGePoint2d position) { m_position = position; }
    AcGePoint2d GetPosition() const { return m_position; }
    void SetRepeatCntX(std::int32_t n) { m_nCountX = n; }
    std::int32_t GetRepeatCntX() const { return m_nCountX; }
    void SetRepeatCntY(std::int32_t n) { m_nCountY = n; }
    std::int32_t GetRepeatCntY() const { return m_nCountY; }
    void SetOffsetX(double d) { m_offsetX = d; }
    double GetOffsetX() const { return m_offsetX; }
    void SetOffsetY(double d) { m_offsetY = d; }
    double GetOffsetY() const { return m_offsetY; }
    // Degrees, clockwise.
    void SetAngle(double angle) { m_angle = angle; }
    double GetAngle() const { return m_angle; }
    void SetBMirrorX(bool on) { m_bMirrorX = on; }
    bool GetMirrorX() const { return m_bMirrorX; }
    void SetBMirrorY(bool on) { m_bMirrorY = on; }
    bool GetMirrorY() const { return m_bMirrorY; }

    // The repeated step, found by name in the owner's job; null without an
    // owner, a job or such a step.
    ZrStep* GetRepeatedStep() const;
    // Where copy (i, j) puts a point of the repeated step whose datum is d.
    AcGePoint2d MapPoint(int i, int j, const AcGePoint2d& d, const AcGePoint2d& p) const;
    // The union of the boxes of all copies of the repeated step's profile
    // box, each taken over its four mapped corners; empty when the repeated
    // step is not found.
    BoundBox GetBoundbox() const;
    // Draws the profile (with its repeats and datum) of every copy, i outer,
    // j inner, through the same placement as the box. A step already being
    // drawn further up (a repeat that reaches its own step) is skipped. The
    // flag is not used.
    void Draw(ZrContext* context, bool flag);

protected:
    ZrRepeat();

private:
    ZrOwnedLink<ZrRepeat> m_link;
    ZrStep* m_pOwner = nullptr;
    std::wstring m_stepName;
    AcGePoint2d m_position;
    std::int32_t m_nCountX = 1;
    std::int32_t m_nCountY = 1;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    double m_angle = 0.0;
    bool m_bMirrorX = false;
    bool m_bMirrorY = false;
};

// One step of a job: a board or a panel. Its child list holds its layers in
// step in drawing order; its parent is the job. It owns its layers in step,
// its profile shapes, its repeats, its palette and the report readers and
// netlist it holds, and keeps which layers are shown and which one is the
// work layer and the snap layer.
//
// Steps are not copied: a copy would share the lists and owned pointers.
class ZrStep : public ZrTreeObject {
public:
    static ZrStep* Create();
    ~ZrStep() override;

    ZrStep(const ZrStep&) = delete;
    ZrStep& operator=(const ZrStep&) = delete;

    // The job this step belongs to, or null.
    ZrJob* GetJob() const;

    // A null name sets the empty name.
    const wchar_t* GetStepName() const { return m_name.c_str(); }
    void SetStepName(const wchar_t* name) { m_name = name ? name : L""; }

    void SetWork(bool on) { m_bWork = on; }
    bool IsWorkedStep() const { return m_bWork; }
    void SetProfileShow(bool on) { m_bProfileShow = on; }
    bool IsProfileShow() const { return m_bProfileShow; }
    void SetDatumShow(bool on) { m_bDatumShow = on; }
    bool IsDatumShow() const { return m_bDatumShow; }
    void SetPcs(bool on) { m_bPcs = on; }
    bool IsPcs() const { return m_bPcs; }
    void SetNetBoardMode(bool on) { m_bNetBoardMode = on; }
    bool GetNetBoardMode() const { return m_bNetBoardMode; }
    void SetDatumPos(AcGePoint2d datum) { m_datum = datum; }
    AcGePoint2d GetDatumPos() const { return m_datum; }
    // Marks the board nets dirty; only board-net extraction clears the mark.
    void SetNetDirty() { m_bBoardNetDirty = true; }
    bool IsBoardNetDirty() const { return m_bBoardNetDirty; }
    // Board nets (BoardNet.cpp).
    // True while the board nets are dirty, or when a positive signal or drill
    // layer in step has dirty nets or nets made at a gap more than 2.54e-4 mm
    // away from the gap.
    bool NeedBoardNet(double gap) const;
    // When needed, extracts the layer nets of the signal and drill layers at
    // the gap and joins them through the holes into board nets, numbered
    // from 1 on every shape. A negative signal layer is represented by its
    // inverse-polarity copy, made once and kept by its layer in step (not
    // owned by it). An interrupted run leaves the board nets dirty and marks
    // the signal layers in step dirty.
    void ExtractBoardNet(double gap);
    void SetColorRate(double rate) { m_colorRate = rate; }
    // The stored rate in net board mode, 1.0 otherwise.
    double GetColorRate() const { return m_bNetBoardMode ? m_colorRate : 1.0; }
    ZrColorNew& GetColorNew() { return m_palette; }

    // Layers in step.
    // Nothing when it is already in the step. A layer in step with the work
    // flag takes it from the current work layer. The board nets become dirty.
    void AppendLayerref(ZrLayerref* layerref);
    // Unlinks it when it is in the step and releases it in every case.
    void DeleteLayer(ZrLayerref* layerref);
    void ClearAllLayerref();
    ZrLayerref* GetLayerrefByLayer(const ZrLayer* layer) const;
    // Compared exactly, letter case included.
    ZrLayerref* GetLayerrefByName(const wchar_t* name) const;
    std::vector<ZrLayerref*> GetAllLayerref() const;
    ZrLayerref* GetWorkLayer() const;

    void SetShowLayerref(ZrLayerref* layerref, bool show);
    void SetSnapLayerref(ZrLayerref* layerref, bool snap);
    void SetWorkLayerref(ZrLayerref* layerref, bool work);
    // Moves the flag to the next shown layer in step, wrapping round; null,
    // and nothing changed, when no shown layer has the flag or it is the only
    // shown one.
    ZrLayerref* SwitchSnapLayer();
    ZrLayerref* SwitchWorkLayer();
    void SetAllLayerOn();
    void SetAllLayerOff();
    void SetAllAffectOn();
    void SetAllAffectOff();
    void SetAllAffectBoardOn();
    void ClearEntitySelected();
    void ClearGeoShapeSelected();
    void GetSelectedEntity(std::vector<ZrEntity*>& out) const;
    void GetSelectGeoShape(std::vector<ZrGeoShape*>& out) const;
    BoundBox GetAllShowLayerBox() const;

    // Profile, datum and repeats.
    // Wraps the geometry in a new shape at the end of the profile; the step
    // owns it.
    void AppendToProfile(ZrGeo* geo);
    void ClearProfileData();
    list_head* GetProfileHead() { return &m_profile; }
    std::vector<ZrGeoShape*> GetAllProfileGeoShape() const;
    BoundBox GetProfBox() const;
    // The profile as one new closed loop that the caller owns; null for an
    // empty profile.
    ZrGeoLoop* GetProfileGeoLoop() const;
    void AppendRepeat(ZrRepeat* repeat);
    void ClearRepeatData();
    list_head* GetRepeatHead() { return &m_repeats; }

    // Drawing.
    // One frame: the shown layers, then the profile with the repeats and the
    // datum, or the context's cached picture instead of all of them.
    void Render(ZrContext* context);
    // Each shown layer in step with a layer as two merged passes (entities,
    // then highlights), then the selected shapes of every shown one.
    void DrawLayers(ZrContext* context, bool clip);
    // The profile and the repeats while the profile is shown, then the datum.
    void DrawProfile(ZrContext* context);
    void DrawRepeat(ZrContext* context, bool clip);
    // A cross of two zero-width segments through the datum, 10 pixels wide
    // at any zoom, while the datum is shown.
    void DrawDatum(ZrContext* context);
    bool IsBeingDrawn() const { return m_bDrawing; }

    // CAM import data. The step owns the readers and the netlist it holds; a
    // replaced reader is destroyed unless it is the same object.
    void SetExtrepParse(ExtrepParse* parse);
    ExtrepParse* GetExtrepParse() const { return m_pExtrep; }
    void SetDrrParse(DrrFileParse* parse);
    DrrFileParse* GetDrrParse() const { return m_pDrr; }
    // Loads the netlist at the path unless it is the one loaded; a path that
    // is not a netlist file (".ipc", ".d356", ".356") leaves the step without
    // a netlist. Always 0.
    int SetIpcFliePath(const std::string& path);
    std::string GetIpcFliePath() const;
    // Gives the step the netlist its job carries (an ODB++ job's), named
    // `origin`: a netlist path set later that differs replaces it, the same
    // name keeps it.
    void SetJobNetlist(const std::string& origin, std::vector<IPC_POINT_INFORMATION_EX> records);
    // The name of the job's own netlist the step holds; empty when it holds
    // none or a netlist file.
    std::string GetJobNetlistOrigin() const;
    IPCParseDevice* GetIPCParseDeviceByCurStep() const { return m_pIpc; }
    ZrLayerref* GetIPCDataLayerref();
    // False, with the record untouched, without a netlist or for a number
    // outside the records.
    bool GetIPCInformationBy(int index, IPC_POINT_INFORMATION_EX& out) const;
    void initIPC(bool parsed);
    int ShowIPCLayer();
    // Loads the netlist and relates its points to the pads of the netlist
    // layer; an empty path does nothing.
    void setDefaultPathAndAnalysis(const std::string& path);
    // Looked up for every pad by the pad analyses: handed out by reference.
    // The netlist layer is rebuilt whenever the board changed since its
    // match, so each of these first relates the points again when the layer
    // they were taken from is no longer the current one; no key or record
    // is left naming a released pad.
    const std::map<ZrEntity*, IPC_POINT_INFORMATION_EX>& getSmdInfo();
    const std::map<std::string, std::vector<IPC_POINT_INFORMATION_EX>>& getSmdData();
    const std::map<ZrLayerref*, std::vector<IPC_POINT_INFORMATION_EX>>& getDrlData();
    bool getIsValidIPCFile() const { return m_bIpcGiven; }

protected:
    ZrStep();

private:
    // Gives the snap of the layer in step to the next shown one after it, or
    // failing that the first shown one before it.
    void MoveSnapAway(ZrLayerref* layerref);
    bool Holds(const ZrLayerref* layerref) const;
    // Relates the points of the netlist layer to their records (the three
    // maps and the pads' netlist data and drill attributes).
    void RelateIpcPoints(ZrLayerref* points);
    void RefreshIpcPoints();

    std::map<ZrEntity*, IPC_POINT_INFORMATION_EX> m_smdInfo;
    std::map<std::string, std::vector<IPC_POINT_INFORMATION_EX>> m_smdData;
    std::map<ZrLayerref*, std::vector<IPC_POINT_INFORMATION_EX>> m_drlData;
    // The netlist layer the three maps were taken from, and its generation
    // in the netlist device.
    ZrLayerref* m_pIpcPoints = nullptr;
    std::uint64_t m_nIpcPointsGeneration = 0;
    bool m_bIpcGiven = false;
    std::wstring m_name;
    list_head m_profile;
    list_head m_repeats;
    bool m_bWork = true;
    bool m_bProfileShow = true;
    bool m_bDatumShow = true;
    bool m_bBoardNetDirty = true;
    bool m_bPcs = true;
    AcGePoint2d m_datum;
    bool m_bNetBoardMode = false;
    double m_colorRate = 1.0;
    ZrColorNew m_palette;
    ExtrepParse* m_pExtrep = nullptr;
    DrrFileParse* m_pDrr = nullptr;
    IPCParseDevice* m_pIpc = nullptr;
    // Set while DrawProfile runs, so that repeats cannot recurse into it.
    bool m_bDrawing = false;
};

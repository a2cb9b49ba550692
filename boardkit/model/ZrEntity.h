#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boardkit/model/ZrObject.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/AcGePoint2d.h"

class ZrContext;
class ZrGeoShape;
class ZrLayerref;
class ZrSymbol;

// Kind of a board feature, the result of GetEntityType.
enum EntityType : std::int32_t {
    ENTITY_SEG = 0,      // ZrSeg: line
    ENTITY_ARC = 1,      // ZrArc: arc
    ENTITY_FLASH = 2,    // ZrFlash: pad
    ENTITY_SURFACE = 3,  // ZrSurface: surface
    ENTITY_ROUTING = 4,  // ZrRouting: rout path
    ENTITY_TEXT = 5,     // ZrText: text
};

// Abstract base of every board feature a layer in step holds. It carries a
// word of marks (polarity, selection, search, dirty box, hole type, ...), the
// netlist point data a step records, a cached box, an optional own colour and
// the shapes that net extraction derived from the feature (not owned).
//
// The object's parent is the owning layer in step (or the rout path of a
// member line or arc); its object id is the serial number the layer gave it.
// Features are made by each kind's Create and never copied except by Clone.
//
// A kind that implements Draw (context) or TransToGeoShapes (list) hides the
// matrix forms of the same name; it brings them back with
// `using ZrEntity::Draw;` and `using ZrEntity::TransToGeoShapes;`.
class ZrEntity : public ZrObject {
public:
    // Mark bits of the marks word.
    enum Mark : std::uint32_t {
        kPositive = 1u << 0,
        kSelected = 1u << 1,
        kHighLight = 1u << 2,
        kShow = 1u << 3,
        kOwnColor = 1u << 4,
        kSearched = 1u << 5,
        kNeedDelNeg = 1u << 6,
        kDirty = 1u << 7,
        kFlaged = 1u << 8,
        kWireSeg = 1u << 9,
        kCutted = 1u << 10,
        kUsersymboldraw = 1u << 11,
        kUsersymbolentity = 1u << 12,
        kDrillShift = 13,  // bits 13 to 15: the drill attribute 0 to 7
        kDrillMask = 7u << kDrillShift,
        kHalfHole = 1u << 16,
        kBgaHole = 1u << 17,
    };

    // Data of the IPC-D-356 point record a step matched to the feature.
    struct IPC_DATA {
        std::int32_t kind = 6;  // 2: a surface-mount point
        std::string refDes;
        std::string drillLayerName;
        ZrLayerref* drillLayer = nullptr;  // not owned
    };

    ZrEntity(const ZrEntity&) = delete;
    ZrEntity& operator=(const ZrEntity&) = delete;

    // Destroys the entity (each kind deletes through its destructor).
    void Release() override = 0;
    ~ZrEntity() override;

    // Turns counter-clockwise by the angle about the centre.
    virtual void Rotated(AcGePoint2d centre, double angle) = 0;
    // The box the drawn feature covers.
    virtual BoundBox GetBoundBox() = 0;
    // Draws as if transformed by the matrix: the feature is transformed,
    // drawn and transformed back, so it ends where it was up to rounding, its
    // dirty mark set.
    virtual void Draw(ZrContext* context, AcGeMatrix2d matrix);
    virtual void Draw(ZrContext* context) = 0;
    virtual EntityType GetEntityType() = 0;
    // A new free entity of the same kind, without owner.
    virtual ZrEntity* Clone() = 0;
    virtual void Offset(double dx, double dy) = 0;
    virtual void TransFormBy(AcGeMatrix2d matrix) = 0;
    // Appends the shapes of the feature as if transformed by the matrix, the
    // same way Draw with a matrix draws.
    virtual void TransToGeoShapes(AcGeMatrix2d matrix, std::vector<ZrGeoShape*>& shapes);
    // Appends new measurable shapes of the feature; the caller owns them.
    virtual void TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) = 0;
    // A representative point of the feature.
    virtual AcGePoint2d GetCenterPoint() = 0;
    // The symbol the feature is drawn with, or null; it stays owned by the
    // layer in step.
    virtual ZrSymbol* GetSymbol() = 0;
    virtual void SetSymbol(ZrSymbol* symbol) = 0;
    // The feature's box meets the given box (touching counts).
    virtual bool ConnectWithBoundbox(BoundBox box) = 0;
    // Mirrors the feature, or a copy of it, in a mirror mode (0 across the
    // vertical line, 1 across the horizontal line, 2 both) about the given
    // point or the feature's own centre; returns the copy or this entity.
    virtual ZrEntity* SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                                     const bool& aboutPoint) = 0;
    // Grows (or with a negative size shrinks) the feature's width.
    virtual void ResizeGlobal(const double& size, const int& joinKind) = 0;

    // Marks. Every setter changes its own bit only.
    std::uint32_t GetMarks() const { return m_marks; }
    bool IsPositive() const { return Has(kPositive); }
    void SetPositive(bool on) { Set(kPositive, on); }
    bool IsSelected() const { return Has(kSelected); }
    void SetSelected(bool on) { Set(kSelected, on); }
    bool IsHighLight() const { return Has(kHighLight); }
    void SetHighLight(bool on) { Set(kHighLight, on); }
    bool IsShow() const { return Has(kShow); }
    void SetShow(bool on) { Set(kShow, on); }
    bool HaveOwnColor() const { return Has(kOwnColor); }
    void SetOwnColor(bool on) { Set(kOwnColor, on); }
    // Already handed to the current search visitor.
    bool IsSearched() const { return Has(kSearched); }
    void SetSearched(bool on) { Set(kSearched, on); }
    // A positive feature that a negative one overlaps (net extraction).
    bool IsNeedDelNeg() const { return Has(kNeedDelNeg); }
    void SetNeedDelNeg(bool on) { Set(kNeedDelNeg, on); }
    // The cached box must be recomputed.
    bool IsDirty() const { return Has(kDirty); }
    void SetDirty(bool on) { Set(kDirty, on); }
    bool IsFlaged() const { return Has(kFlaged); }
    void SetFlaged(bool on) { Set(kFlaged, on); }
    bool IsWireSeg() const { return Has(kWireSeg); }
    void SetWireSeg(bool on) { Set(kWireSeg, on); }
    bool IsCutted() const { return Has(kCutted); }
    void SetCutted(bool on) { Set(kCutted, on); }
    // Drawn by the highlight pass: a user symbol it carries draws in white.
    bool IsUsersymboldraw() const { return Has(kUsersymboldraw); }
    void SetUsersymboldraw(bool on) { Set(kUsersymboldraw, on); }
    // A mirrored member of a user symbol.
    bool IsUsersymbolentity() const { return Has(kUsersymbolentity); }
    void SetUsersymbolentity(bool on) { Set(kUsersymbolentity, on); }
    bool IsHalfHole() const { return Has(kHalfHole); }
    void SetHalfHole(bool on) { Set(kHalfHole, on); }
    bool IsBgaHole() const { return Has(kBgaHole); }
    void SetBgaHole(bool on) { Set(kBgaHole, on); }
    // There is no solder mark: the setter does nothing.
    bool IsSolder() const { return false; }
    void setIsSolder(bool) {}

    // Hole type 0 to 7 of the drill analyses (2 a via, 4 unrecognised).
    int GetDrillAttribute() const { return static_cast<int>((m_marks & kDrillMask) >> kDrillShift); }
    // Stores a value in 0 to 7 and ignores any other.
    void SetDrillAttribute(int value) {
        if (static_cast<unsigned>(value) > 7u) return;
        m_marks =
            (m_marks & ~static_cast<std::uint32_t>(kDrillMask)) | (static_cast<std::uint32_t>(value) << kDrillShift);
    }

    // Colour 0x00BBGGRR; setting it also sets the own-colour mark.
    std::uint32_t GetEntColor() const { return m_ownColor; }
    void SetEntColor(std::uint32_t color) {
        m_ownColor = color;
        SetOwnColor(true);
    }

    IPC_DATA getIpcData() const { return m_ipc; }
    void setIpcData(IPC_DATA data) { m_ipc = std::move(data); }

    // The shapes net extraction derived from this feature; not owned.
    std::vector<ZrGeoShape*>& GetDerivedShapes() { return m_derivedShapes; }

protected:
    ZrEntity() = default;

    // Box cache: the stored box counts while it is valid and the dirty mark
    // is clear; storing a box clears the mark.
    bool HasCachedBox() const { return !IsDirty() && m_box.IsValid(); }
    const BoundBox& StoreBox(const BoundBox& box) {
        m_box = box;
        SetDirty(false);
        return m_box;
    }

    BoundBox m_box;

private:
    bool Has(Mark m) const { return (m_marks & m) != 0; }
    void Set(Mark m, bool on) { m_marks = on ? (m_marks | m) : (m_marks & ~static_cast<std::uint32_t>(m)); }

    std::uint32_t m_marks = kPositive | kDirty | kWireSeg | (4u << kDrillShift);
    IPC_DATA m_ipc;
    std::uint32_t m_ownColor = 0;
    std::vector<ZrGeoShape*> m_derivedShapes;
};

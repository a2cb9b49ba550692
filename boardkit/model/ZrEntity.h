#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boardkit/model/ZrObject.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/AcGePoint2d.h"

class ZrContext;
class ZrGeoShape;
class ObjectBlocks;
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
        // Made in an ObjectBlocks maker's room rather than on the heap.
        kInBlock = 1u << 18,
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
    // Draws as if transformed by the matrix. A temporary copy carrying this
    // feature's marks, colour and attributes is transformed and drawn; the
    // feature itself is not touched, so a scaling matrix or another thread
    // drawing the same feature cannot change the model.
    virtual void Draw(ZrContext* context, AcGeMatrix2d matrix);
    virtual void Draw(ZrContext* context) = 0;
    virtual EntityType GetEntityType() = 0;
    // A new free entity of the same kind, without owner.
    virtual ZrEntity* Clone() = 0;
    // The same copy in the blocks' room, for the kinds that many copies are
    // made of (pads, lines, arcs and surfaces); other kinds as Clone.
    virtual ZrEntity* CloneIn(ObjectBlocks& blocks);
    virtual void Offset(double dx, double dy) = 0;
    virtual void TransFormBy(AcGeMatrix2d matrix) = 0;
    // Appends the shapes of the feature as if transformed by the matrix,
    // through a temporary copy as Draw with a matrix does. The shapes' source
    // entity is this feature where the kind sets one.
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
    std::uint32_t GetMarks() const { return m_marks.load(std::memory_order_relaxed); }
    bool IsPositive() const { return Has(kPositive); }
    void SetPositive(bool on) { Set(kPositive, on); }
    bool IsSelected() const { return Has(kSelected); }
    // A change of the mark is counted by the layer in step whose entity list
    // holds the feature (ZrLayerref::CountSelectedEntity).
    void SetSelected(bool on);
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
    int GetDrillAttribute() const { return static_cast<int>((GetMarks() & kDrillMask) >> kDrillShift); }
    // Stores a value in 0 to 7 and ignores any other.
    void SetDrillAttribute(int value) {
        if (static_cast<unsigned>(value) > 7u) return;
        const std::uint32_t bits = static_cast<std::uint32_t>(value) << kDrillShift;
        std::uint32_t old = m_marks.load(std::memory_order_relaxed);
        while (!m_marks.compare_exchange_weak(old, (old & ~static_cast<std::uint32_t>(kDrillMask)) | bits,
                                              std::memory_order_relaxed)) {
        }
    }

    // Colour 0x00BBGGRR; setting it also sets the own-colour mark.
    std::uint32_t GetEntColor() const { return m_rare ? m_rare->ownColor : 0; }
    void SetEntColor(std::uint32_t color) {
        RareData().ownColor = color;
        SetOwnColor(true);
    }

    // A feature no point record was matched to answers the default record.
    IPC_DATA getIpcData() const { return m_rare && m_rare->ipc ? *m_rare->ipc : IPC_DATA(); }
    void setIpcData(IPC_DATA data);

    // The shapes net extraction derived from this feature; not owned.
    const std::vector<ZrGeoShape*>& GetDerivedShapes() const;
    // Replaces them; an empty list gives the storage back.
    void SetDerivedShapes(const std::vector<ZrGeoShape*>& shapes);

    // The box GetBoundBox last computed and stored, as it is, without
    // looking at the dirty mark (the empty box before the first). Spatial
    // indexes read it in place of a copy of their own.
    const BoundBox& GetCachedBox() const { return m_box; }
    // The box test of ConnectWithBoundbox.
    bool IntersectWith(BoundBox box);
    // The smallest distance between the two features' shapes; p1 gets the
    // nearest point on this feature, p2 on the other. A pair closer than
    // 1e-8 ends the search. HUGE, points untouched, when either has no shape.
    double DistanceTo(ZrEntity* other, AcGePoint2d& p1, AcGePoint2d& p2);
    // Reflects the feature across the infinite line through the segment.
    void Mirrored(AcGeLineSeg2d line);
    // The mirror lines of a mode through the point: 0 vertical (x negated),
    // 1 horizontal (y negated), 2 both in that order, others none.
    std::vector<AcGeLineSeg2d> GetMirrorAixs(const AcGePoint2d& point, const int& mode);
    // Reflects the point in place across each line in order.
    AcGePoint2d& GetMirrorPtn(AcGePoint2d& point, const std::vector<AcGeLineSeg2d>& lines);
    // Hands a new mirrored symbol to the owning layer in step: nothing when it
    // is already there, otherwise it gets the next free index and is appended.
    // Without an owning layer nothing happens.
    void AppendMirrorSymbolToLayer(ZrSymbol* symbol);
    // Appends the other entity to this entity's layer in step (owner, next
    // object id, end of the list, layer dirty); nothing without a layer.
    void AppendMirrorEntityToLayer(ZrEntity* other);
    // The symbol this feature's symbol becomes when its width grows by the
    // size, found among or added to the owner's symbols; null without symbol,
    // owner or result (see FindResizedSymbol). A user symbol is resized
    // through the job's user-symbol map: the job keeps the resized drawing
    // under the name with the accumulated size ("pad^1").
    ZrSymbol* GetResizeGlobalSymbol(const double& size, const int& joinKind);
    // The layer in step that owns this entity directly, or null (free, or a
    // member of a rout path). A temporary copy made for drawing or converting
    // through a matrix answers for the feature it was made from.
    ZrLayerref* GetOwnerLayer() const;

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

    // Marks an entity made in an ObjectBlocks maker's room.
    void MarkInBlock() { Set(kInBlock, true); }
    // An entity just made in an ObjectBlocks maker's room, marked so:
    // `InBlock(new (blocks.RoomFor<Kind>()) Kind)` in a kind's CloneIn.
    template <class Kind>
    static Kind* InBlock(Kind* made) {
        made->MarkInBlock();
        return made;
    }
    bool IsInBlock() const { return Has(kInBlock); }
    // The Release of the kinds that CloneIn makes in blocks: deletes an
    // entity made on the heap, destroys one made in blocks in place and
    // hands its room back.
    void Destroy();

    // The shared rotation: nothing below 1e-8, otherwise TransFormBy with the
    // counter-clockwise rotation about the centre.
    void RotateByMatrix(AcGePoint2d centre, double angle);
    // Gives a temporary copy the marks, own colour and (lent) attribute table
    // of this feature, for drawing or converting it transformed.
    void LendLookTo(ZrEntity* copy) const;
    // The shared global resize: the symbol is exchanged for the resized one
    // and the dirty mark set; without a resized symbol nothing changes.
    void ResizeBySymbol(double size, int joinKind);
    // The mirrored counterpart of the symbol for a mode; a newly made one is
    // handed to the owning layer in step first. Null stays null.
    ZrSymbol* MirroredSymbol(ZrSymbol* symbol, int mode);

    // The marks come first: they fill the space after the base's last member.
    std::atomic<std::uint32_t> m_marks{kPositive | kDirty | kWireSeg | (4u << kDrillShift)};
    BoundBox m_box;

private:
    bool Has(Mark m) const { return (GetMarks() & m) != 0; }
    // Atomic read-modify-write: a drawing thread and an analysis thread may
    // set different marks of the same feature at once without losing either.
    void Set(Mark m, bool on) {
        if (on)
            m_marks.fetch_or(m, std::memory_order_relaxed);
        else
            m_marks.fetch_and(~static_cast<std::uint32_t>(m), std::memory_order_relaxed);
    }

    // What few features carry, held apart and made when first set: a large
    // board has hundreds of thousands of features, and most never get a
    // point record or a colour of their own, only those of copper layers get
    // derived shapes, and only temporary copies have a lender.
    struct Rare {
        const ZrEntity* lender = nullptr;  // the feature a temporary copy stands for
        std::uint32_t ownColor = 0;
        std::unique_ptr<IPC_DATA> ipc;
        std::vector<ZrGeoShape*> derivedShapes;
    };
    Rare& RareData();
    const ZrEntity* Lender() const { return m_rare ? m_rare->lender : nullptr; }

    std::unique_ptr<Rare> m_rare;
};

// The symbol that s becomes when a feature's width grows by size (negative
// shrinks): the first match among the symbols, or a new named symbol with
// created set (the caller hands it to the layer in step), or null when there
// is none (negative rectangle or obround sides, drill tools, user symbols and
// other kinds; ZrEntity::GetResizeGlobalSymbol resizes user symbols through
// the job). joinKind is the polygon join kind for custom symbols.
ZrSymbol* FindResizedSymbol(ZrSymbol* s, double size, int joinKind, const std::vector<ZrSymbol*>& symbols,
                            bool& created);

#pragma once

#include <cstdint>
#include <vector>

#include "auditcore/workspace/ZrUndoStack.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"

class ZrEntity;
class ZrLayerref;
class ZrWorkspace;

// The undoable feature edits. Each command lists the entities it concerns in
// the order given; linked entities belong to their layers. An entity keeps
// its owning layer while it is out of the layer's list, and the commands use
// it to put the entity back.
//
// Every undo and redo marks the layers of the listed entities as changed and
// their nets (and the board nets) as stale, rebuilds those layers' indexes
// and redraws the workspace's board.
//
// Entities out of every layer belong to exactly one command: a deletion owns
// the entities it took out while it is done; an addition or copy owns its
// entities while it is undone. The owner releases them when the stack drops
// it (a deletion on clear, an addition or copy when destroyed), so no entity
// is freed twice and none is lost.
class ZrEntityCommand : public UndoCommand {
public:
    const std::vector<ZrEntity*>& GetEntities() const { return entities; }
    ZrWorkspace* GetWorkspace() const { return workspace; }
    // True while the edit is in effect (from the push on, until undone).
    bool IsApplied() const { return applied; }

protected:
    ZrEntityCommand(ZrWorkspace* w, std::vector<ZrEntity*> list);

    // The distinct layers owning the listed entities, in first-seen order.
    std::vector<ZrLayerref*> Layers() const;
    // Marks the layers changed and their nets stale, rebuilds their indexes
    // and redraws the board.
    void Refresh();
    // Takes every listed entity out of its layer's list (not released).
    void Unlink();
    // Appends every listed entity that is out of its layer back to it (the
    // layer gives it a new serial id).
    void Relink();
    // Releases the listed entities that are in no layer's list.
    void ReleaseUnlinked();
    bool HasJob() const;
    bool HasWorkLayer() const;

    std::vector<ZrEntity*> entities;
    ZrWorkspace* workspace = nullptr;
    bool applied = true;
};

// Features added by a drawing tool.
class AddShapCommand : public ZrEntityCommand {
public:
    AddShapCommand(ZrWorkspace* w, std::vector<ZrEntity*> list) : ZrEntityCommand(w, std::move(list)) {}
    // Releases the entities whose addition is undone.
    ~AddShapCommand() override;
    void undo() override;
    void redo() override;
};

// Features taken out of their layers.
class DeleteShapCommand : public ZrEntityCommand {
public:
    DeleteShapCommand(ZrWorkspace* w, std::vector<ZrEntity*> list) : ZrEntityCommand(w, std::move(list)) {}
    void undo() override;
    void redo() override;
    // While the deletion is done, releases the deleted entities.
    void clear() override;
};

class MoveShapCommand : public ZrEntityCommand {
public:
    MoveShapCommand(ZrWorkspace* w, AcGeVector2d v, std::vector<ZrEntity*> list)
        : ZrEntityCommand(w, std::move(list)), offset(v) {}
    void undo() override;
    void redo() override;
    AcGeVector2d offset;
};

// Moved copies added to the layers of the entities they were made from.
class CopyShapCommand : public ZrEntityCommand {
public:
    CopyShapCommand(ZrWorkspace* w, std::vector<ZrEntity*> list) : ZrEntityCommand(w, std::move(list)) {}
    // Releases the copies whose addition is undone.
    ~CopyShapCommand() override;
    void undo() override;
    void redo() override;
};

// A mirror in place, or (copy) mirrored copies that were added.
class MirrorShapCommand : public ZrEntityCommand {
public:
    MirrorShapCommand(ZrWorkspace* w, std::vector<ZrEntity*> list, AcGePoint2d p, std::int32_t axisMode, bool isCopy,
                      bool isAboutPoint)
        : ZrEntityCommand(w, std::move(list)), point(p), axis(axisMode), copy(isCopy), aboutPoint(isAboutPoint) {}
    // With copy: releases the copies whose addition is undone.
    ~MirrorShapCommand() override;
    void undo() override;
    void redo() override;
    AcGePoint2d point;
    std::int32_t axis;
    bool copy;
    bool aboutPoint;
};

class RotateShapCommand : public ZrEntityCommand {
public:
    RotateShapCommand(ZrWorkspace* w, std::vector<ZrEntity*> list, AcGePoint2d c, double a)
        : ZrEntityCommand(w, std::move(list)), centre(c), angle(a) {}
    void undo() override;
    void redo() override;
    AcGePoint2d centre;
    double angle;  // radians
};

// A global resize by amount mil. Without kept copies undo resizes by the
// negative amount. With kept copies (the entities as they were before the
// resize, one per listed entity) undo and redo exchange the geometry of each
// entity with its copy, so both directions restore exactly and the entity
// objects stay the same.
//
// Surfaces that the resize split into several pieces: the extra pieces in
// the layers are the command's. Undo takes them out of their layers (the
// command owns them while undone) and redo puts them back, so that undo
// leaves the layers with the same entities as before the resize. In the
// plain form redo resizes again: the old pieces are released and the new
// ones taken over.
class ResizeShapCommand : public ZrEntityCommand {
public:
    ResizeShapCommand(ZrWorkspace* w, std::vector<ZrEntity*> list, double mil, std::int32_t joinMode,
                      std::vector<ZrEntity*> before = {});
    ~ResizeShapCommand() override;
    void undo() override;
    void redo() override;
    double amount;  // mil
    std::int32_t mode;
    std::vector<ZrEntity*> kept;    // owned; empty for the plain form
    std::vector<ZrEntity*> pieces;  // split pieces, owned while out of their layers

private:
    void Exchange();
    // Takes over the layers' pieces split off the listed surfaces.
    void CollectPieces();
    void ReleasePieces();
};

// A round aperture's radius changed; undo and redo set it on each listed
// entity's round symbol.
class ModifyDcodeCommand : public ZrEntityCommand {
public:
    ModifyDcodeCommand(ZrWorkspace* w, std::vector<ZrEntity*> list, double before, double after)
        : ZrEntityCommand(w, std::move(list)), oldRadius(before), newRadius(after) {}
    void undo() override;
    void redo() override;
    double oldRadius;  // mm
    double newRadius;  // mm

private:
    void SetRadius(double r);
};

// Whether the entity is in its layer's entity list.
bool IsEntityLinked(ZrEntity* entity);
// Takes the entity out of its layer's list and marks the layer changed; the
// entity is not released.
void UnlinkEntity(ZrEntity* entity);
// Exchanges the geometry (points, symbol, angle, outline) of two entities of
// the same kind; false for kinds it cannot exchange.
bool ExchangeEntityGeometry(ZrEntity* a, ZrEntity* b);

#pragma once

#include <functional>

class FileFormat;
class ZrLayerref;
class ZrWorkspace;

// Reads a drill layer's Excellon file again under a number format the user
// chose, as one undoable edit of the workspace.
//
// The file (kept in the layer's format) is read under `format` into a
// separate layer first. When that gives no feature the layer keeps its
// features and its format and false is returned. Otherwise `beforeSwap` runs
// (so that holders of the old features can let go of them), the layer takes
// the new features, symbols and format, its index is rebuilt and the change
// is recorded on the workspace's undo stack: undo gives back the old
// features and format, redo the new ones. `format` is always taken over.
bool ReformatDrillLayer(ZrWorkspace* workspace, ZrLayerref* layer, FileFormat* format,
                        const std::function<void()>& beforeSwap);

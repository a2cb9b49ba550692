#pragma once

#include <vector>

#include "boardkit/shapes/BoundBox.h"

class ZrWorkspace;

// A workspace without a window whose view has a size, so that it has a
// drawing context and an overlay marker for the drawing checks.
struct OverlayWorkspace {
    OverlayWorkspace();
    ~OverlayWorkspace();
    OverlayWorkspace(const OverlayWorkspace&) = delete;
    OverlayWorkspace& operator=(const OverlayWorkspace&) = delete;

    // The overlay read back: every four segment markers as the box they
    // outline, in drawing order; a marker that is no segment of the outline
    // half width fails the test.
    std::vector<BoundBox> Outlines() const;

    ZrWorkspace* ws;
};

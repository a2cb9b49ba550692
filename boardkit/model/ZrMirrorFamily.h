#pragma once

// Linking of a symbol S with its mirrored variants X, Y and XY (mirror modes
// 0, 1 and 2), so that each of the four knows the others by the mode that
// leads to them. `variant(symbol, mode)` gives a reference to the symbol's
// variant slot of that mode.

template <class S, class Variant>
void LinkMirrorFamily(S* self, Variant variant) {
    S* x = variant(self, 0);
    S* y = variant(self, 1);
    S* xy = variant(self, 2);
    if (x) variant(x, 0) = self;
    if (y) variant(y, 1) = self;
    if (xy) variant(xy, 2) = self;
    if (x && y) {
        variant(x, 2) = y;
        variant(y, 2) = x;
    }
    if (x && xy) {
        variant(x, 1) = xy;
        variant(xy, 1) = x;
    }
    if (y && xy) {
        variant(y, 0) = xy;
        variant(xy, 0) = y;
    }
}

// Clears every link the others hold to the symbol (links are symmetric:
// whoever the symbol knows may know it back).
template <class S, class Variant>
void UnlinkMirrorFamily(S* self, Variant variant) {
    for (int m = 0; m < 3; ++m) {
        S* other = variant(self, m);
        if (!other) continue;
        for (int mode = 0; mode < 3; ++mode)
            if (variant(other, mode) == self) variant(other, mode) = nullptr;
    }
}

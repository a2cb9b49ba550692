/*
 * Grows a box about its centre to the window's aspect ratio.
 */
#include "boardkit/model/ZrViewFit.h"

BoundBox ZrFitViewToWindow(const BoundBox& box, int width, int height) {
    const double W = width;
    const double H = height;
    BoundBox view = box;
    if (!box.IsValid() || !(W > 0) || !(H > 0)) return view;
    const double bw = box.Width();
    const double bh = box.Height();
    if (bw / W >= bh / H) {
        const double grow = (H * bw / W - bh) / 2;
        view.miny -= grow;
        view.maxy += grow;
    } else {
        // A 10 x 10 box in 200 x 100 pixels grows 5 on each side, to 20 x 10.
        const double grow = (bh * W / H - bw) / 2;
        view.minx -= grow;
        view.maxx += grow;
    }
    return view;
}

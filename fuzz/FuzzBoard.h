#pragma once

#include <string>

#include "boardkit/model/ZrLayer.h"

class ZrJob;
class ZrLayerref;
class ZrStep;

// Small boards that some targets read their input against.
namespace fuzz {

// A layer of the job in step, with a round symbol of the radius under the
// index when the radius is positive.
ZrLayerref* AddBoardLayer(ZrJob* job, ZrStep* step, const std::wstring& name, LayerType type, int symbolIndex = 1,
                          double radius = 0.0);

// A flash of the layer's symbol of that index.
void AddPad(ZrLayerref* layer, int symbolIndex, double x, double y);

}  // namespace fuzz

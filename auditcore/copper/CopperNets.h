#pragma once

#include <map>
#include <vector>

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Net access of the copper analyses. The analyses read a layer's shapes
// grouped into nets (shapes closer than the gap share a net) and the board
// net ids the shapes carry. These functions build the shapes of a layer in
// step from its positive features when its nets are dirty, number the nets
// from 1 in layer order and index the shapes; a clean layer is only
// regrouped from the ids its shapes carry.
namespace CopperNets {

// Builds and numbers the layer's nets when they are dirty; nothing for null.
void Extract(ZrLayerref* layer, double gap);

// The layer's shapes by net id, ascending, each net in layer order.
std::map<int, std::vector<ZrGeoShape*>> NetShapes(ZrLayerref* layer);

// Extracts the nets of every layer of the step and gives each shape a board
// net id that is unique across the step's layers (layer nets in step order).
void ExtractBoardNets(ZrStep* step, double gap);

}  // namespace CopperNets

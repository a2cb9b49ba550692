#pragma once

#include <functional>

class ZrLayerref;
class ZrStep;

// Guesses the number format of one drill layer in step from the copper
// around it and writes it into the layer's file format. True when a format
// put the holes on the pads. The flag says whether the step holds more than
// one drill layer.
using DrillFormatGuesser = std::function<bool(ZrLayerref* drill, bool severalDrills)>;

// The job intake's guesser: AutoDrillFormat on the layer, counting inner
// signal layers too when the step holds several drill layers.
DrillFormatGuesser AutoDrillFormatGuesser();

// The guesser the imports use; AutoDrillFormatGuesser() unless another one
// is installed. An empty guesser finds nothing and leaves every format as it
// was.
const DrillFormatGuesser& GetDrillFormatGuesser();
void SetDrillFormatGuesser(DrillFormatGuesser guesser);

// Repairs the number format of the step's Excellon layers whose holes do not
// meet the copper. Each drill layer (not routing, not marked
// "int_DrillLayer_Attri" = 1) is guessed on its own and read again when its
// format changed; the last one that aligned becomes the reference. The
// layers left over (routing, marked, or not aligned) then take the
// reference's number format, except the Y digits and the absolute flag, and
// are read again. Every layer read again has its index rebuilt.
void RepairDrillFormats(ZrStep* step, const DrillFormatGuesser& guess);

// Clears the layer's entities and symbols and reads its Excellon file again
// with its current file format (a header in the file does not override it),
// then rebuilds its index.
void RereadDrillLayer(ZrLayerref* layerref);

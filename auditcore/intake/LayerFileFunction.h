#pragma once

#include <string>
#include <vector>

class FileFormat;
class ZrJob;

// What a CAM file declares about itself in the standard file attributes:
// "%TF.FileFunction,...*%" (or the same attribute written as a
// "G04 #@! TF.FileFunction,...*" comment, or as a "; #@! TF.FileFunction,..."
// comment line in a drill file) and "TF.FilePolarity".
struct FileFunction {
    enum Kind {
        kNone,       // no attribute, or a function this system does not map
        kCopper,
        kSolderMask,
        kLegend,
        kPaste,
        kProfile,
        kDrill,      // plated or non-plated holes
        kDrillMap,
        kDocument,   // drawings, component and other non-fabrication layers
    };
    enum Side { kNoSide, kTop, kInner, kBottom };

    Kind kind = kNone;
    Side side = kNoSide;
    // The copper index n of "L<n>" (1 is the top); 0 when not given.
    int copperIndex = 0;
    // The drill span "from,to" of a drill function; 0 when not given.
    int spanFrom = 0;
    int spanTo = 0;
    bool plated = false;
    // "TF.FilePolarity,Negative" was declared.
    bool negative = false;
};

class ZrLayer;

// A layer with the function that its file or its job declares for it.
struct DeclaredLayer {
    ZrLayer* layer = nullptr;
    FileFunction function;
};

// Sets kind, side and name of each listed layer from its function, as
// ApplyFileFunctions does for the layers whose files declare one.
void ApplyDeclaredFunctions(const std::vector<DeclaredLayer>& declared);

// Reads the file function of a CAM file text of `length` bytes. Attributes
// count only where a "%", "G04 #@! " or "; #@! " introduces them.
FileFunction ReadFileFunction(const char* text, std::size_t length);

// Sets kind, side and name of every layer of the job whose file declares a
// function this system maps, over what the name rules gave: copper becomes
// "Top Layer", "Bot Layer" or an inner layer numbered in the order of the
// copper indexes, masks, legends and pastes take their side's standard name,
// profiles become outlines, drill drawings "Drl Draw", documents misc layers,
// and Gerber drill files drill layers. A copper file of negative polarity is
// a negative layer. Returns whether any layer followed an attribute.
bool ApplyFileFunctions(ZrJob* job);

// Plating and blind or buried span of the drill layers whose file declares
// them (Excellon and Gerber drill files alike), after the drill naming: a
// non-plated function marks the layer non-plated, a plated one plated, and a
// span that does not cover the whole copper stack names the layer
// "drl<from>-<to>" with its start and end. Returns whether any drill layer
// followed an attribute.
bool ApplyDrillFunctions(ZrJob* job);

// The validation lines of the job's recognised layers (as the recognisers
// give them), read from the kinds and standard names the layers now have.
std::wstring ValidateJobLayers(ZrJob* job);

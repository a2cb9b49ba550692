/*
 * Sorts layers into kinds by file extension alone. StartRename walks the layers of pJob, cuts each
 * name down to its lower-cased extension, and LayerRecognition stores that as the new name and
 * tests it against the patterns of SuffixKinds. Without a job nothing happens.
 */
#include "auditcore/intake/GcFileRename.h"

#include <regex>
#include <vector>

#include "auditcore/intake/RenameText.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"

namespace {

// Shared by every renamer and compiled once per process: a function-local
// static initialises thread-safely, so two renamers on two threads never
// rebuild patterns the other reads.
const std::vector<std::wregex>& SuffixKinds() {
    // LayerRecognition addresses these by position, so a pattern moved or inserted here needs the
    // same change there.
    static const std::vector<std::wregex> patterns = rename_text::Compile({
        LR"(^g?[tb]l$|^l\d+$)",
        LR"(^g?[tb]s$)",
        LR"(^g?[tb]o$)",
        LR"(^g?[tb]p$|^gp[tb]$)",
        LR"(g?ko[1-9]?$)",
        LR"(^drl2?$)",
    });
    return patterns;
}

}  // namespace

void GcFileRename::StartRename() {
    AnalyzeSuffix();
}

void GcFileRename::AnalyzeSuffix() {
    if (!pJob) return;
    for (ZrLayer* layer : pJob->GetLayers()) {
        std::wstring name = rename_text::Lower(layer->GetName());
        // "Board.GTL" becomes "gtl"; a name without a dot is kept whole, in lower case.
        const std::size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos) name.erase(0, dot + 1);
        LayerRecognition(layer, name);
    }
}

void GcFileRename::LayerRecognition(ZrLayer* layer, const std::wstring& suffix) {
    layer->SetName(suffix.c_str());
    const auto& p = SuffixKinds();
    auto direct = [layer](LayerType type) {
        layer->SetLayerType(type);
        layer->SetLayerAttr(LAYER_ATTR_BOARD);
    };
    // The first matching pattern wins. Signal, mask and silk layers also get the board attribute;
    // for the other kinds it is left as it was.
    if (rename_text::Found(suffix, p[0]))
        direct(LAYER_SIGNAL);
    else if (rename_text::Found(suffix, p[1]))
        direct(LAYER_SOLDER_MASK);
    else if (rename_text::Found(suffix, p[2]))
        direct(LAYER_SILK_SCREEN);
    else if (rename_text::Found(suffix, p[3]))
        layer->SetLayerType(LAYER_SOLDER_PASTE);
    else if (rename_text::Found(suffix, p[4]))
        layer->SetLayerType(LAYER_ROUT);
    else if (rename_text::Found(suffix, p[5]))
        layer->SetLayerType(LAYER_DRILL);
    else
        layer->SetLayerType(LAYER_OTHER);
}

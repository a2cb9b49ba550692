/*
 * Sorts a job's layers, drill and routing ones aside, by file extension into a kind, a side and a
 * standard name. Recognize makes one entry per distinct suffix and runs four passes over these
 * shared entries: Classify judges each suffix alone by numbered patterns, ResolveSides fills open
 * sides from the whole set, TwinSurfaces moves one of two rivals to a kind that is missing, and
 * NameLayers writes the outcome to the layers. The order matters, as each pass builds on the kinds
 * and sides left by the one before. Problem lines gather in message, and suffixes still at kind 10
 * end up in unrecognised.
 */
#include "auditcore/intake/LayerSuffixRecognizer.h"

#include <algorithm>
#include <regex>

#include "auditcore/intake/LayerAutoRename.h"
#include "auditcore/intake/LayerNameRecognizer.h"
#include "auditcore/intake/RenameText.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"

namespace {

// The suffix patterns, numbered from 1; compiled once per process and only
// read afterwards.
const std::vector<std::wregex>& SuffixPatterns() {
    // The passes refer to a pattern by its place in this list, so one inserted in the middle
    // shifts the numbers used in Classify, ResolveSides, TwinSurfaces and NameLayers. Suffixes
    // arrive in lower case with '-' turned into '_', which is why separators are spelled as
    // underscores.
    static const std::vector<std::wregex> patterns = rename_text::Compile({
        LR"(^(\d+)?_?_?g?tl$|^(l\d+_)?cmp$|^top(layer)?$|^t_top$|layer\d+_?top|^t(op)?_?side$|^cs$|^t_cmp$|^ltx$|^t_?copper$|^gtla$|^fcx$|^lc$)",
        LR"(^(\d+)?_?_?g?bl$|^(l\d+_)?sol$|^bot$|^bottom(layer)?$|^t_bot$|layer\d+bot(tom)?|^b(ot)?(tom)?_?side$|^ss$|^b_cmp$|^lbx$|^b_?copper$|^gbla$|^fsx$|^ls$)",
        LR"(^(\d+)?_?_?gp?(\d+)?$|^inn?(er)?\d+$|^r\d+$|^secondlayer$|^thirdlayer$|^vcc$|^in_?t\d$|midlayer(\d+)?|^pow(er)?$|^sig_?\d+_?[tb]$|^ml(\d+)$|^i(\d+)?x$|^pln?_?(\d+)?[tb]?$|^ga_?(\d+)$|^in(\d+)_?[tb]?$|^gy(\d+)$)",
        LR"(^gp\d+?)",
        LR"(^ly?\d+$|^c\d+$|^gnd$|^pwr$|^gl\d+n?$|^g\d+l$|^il\d+$|layer\d+|^\d+l$|^t_ly\d+$|copper|^l\d+_|signal)",
        LR"(^(\d+)?_?_?g?ts$|^stc$|^srp$|^sm[ta]$|^topmask$|^tsm$|^mst$|^m_top$|^tms$|^tmk$|^tm$|^stoptop$|^(top)?msk|^t_?ma?sk$|^tpm$|^cmask$|^cm$|^gtm$|^mkt$|^stx$|^mtp$|^t?_?(solder)?mask(_?t)?$|^smc$|^ce$|^smcs$|^gtsr$|^ecx$|^mt$|^mtop$)",
        LR"(^(\d+)?_?_?g?bs$|^sts$|^srs$|^smb$|^bot(tom)?mask$|^bsm$|^msb$|^m_bot$|^bms$|^bmk$|^bm$|^stopbot$|^b(ot)?_?ma?sk$|^btm$|^smask$|^sm$|^gbm$|^mkb$|^sbx$|^mbt$|b?_?(solder)?mask(_?b)?|^sms$|^se$|^smps$|^gbsr$|^esx$|^mb$|^mbot$)",
        LR"(^(\d+)?_?_?g?to$|^plc$|^ss[ta]$|^skp$|^topsilk$|^tsk$|^s_top$|^positop$|^tsl$|^slkt$|^tslk$|^tss$|^sil$|^s1$|^slt$|^csilk$|^co$|^skt$|^stp$|^tlk$|^t?_?silk(screen)?(_?t)?$|^scc$|^ccm$|^printtop$|^sscs$|^gtsk$|^stop$)",
        LR"(^(\d+)?_?_?g?bo$|^blc$|^pls$|^sks$|^ssb$|^bot(tom)?silk$|^bsk$|^s_bot$|^posibot$|^bsl$|^slkb$|^bslk$|^bss$|^bts|^s2$|^slb$|^ssilk$|^so$|^skb|^sbt$|^blk$|^b?_?silk(screen)?(_?b)?$|^scs$|^scm$|^printbot$|^gbsk$|^sbot$)",
        LR"(^(\d+)?_?_?g?tp$|^tps?$|toppaste|pastetop|^crc$|^spp$|^csp|^psc钢网$|^ptc$|^gtc$|^tpp$|^tsp$|^spt|^cc$|^gtps$|^ptop$)",
        LR"(^(\d+)?_?_?g?bp$|^bps?$|botpaste|pastebot|^crs$|^pss钢网$|^pts$|^btp$|^bsp$|^spb|^sc$|^gbps$|^pbot$)",
        LR"(^dd$|^drd$|^k12$|^do$|^gd(\d+)?$|^gdr$|^bor$|^sym$|^gdd$|^gln$|^drm$|^fab$|^gdd|^map_?(set|pnl)?|^ggl$|^gg(\d+)$|^drilldraw(ing)?$|^dr_?[0-9]_[0-9]$)",
        LR"(^(\d+)?_?_?g?ko(\d+)?$|outline|^(\d+)?_?_?gm(\d+)?$|^cut$|^gml$|^r?out$|^dim$|^board$|^brd$|^oln$|^mil$|^con$|^g?mec$|dimension|^boa$|^cnc$|^keepout(layer)?$|^dmx$|^pnl$|边框|板框|^mbd$|^bol$|^bdl$|^rou$)",
        LR"(^drl$|^txt$|^xln$|^drill(\d+)?|^drills|^2nd$)",
        LR"(^as[tb]$|^gp[tb]$|^ass$|^asp$|^vcut$|^doc$|^notes?$|^kd$|assem|datecode|^g[tb]a$|ass_?(top|bot))",
        LR"(^gpt$)",
        LR"(^gpb$)",
        LR"(^sm\d+$|ma?sk|solder|^m\d+|^mk_?\d+?$|^l(\d+)m$)",
        LR"(^cm\d+$|si?lk|screen|^s\d+$|overlay|^sk_?\d+?$)",
        LR"(pa?st|smd|钢网|贴片|^crm$)",
        LR"(gko|board|outline|panel|拼版|拼板|rout|edge)",
        LR"(\d+)",
        LR"(top|front)",
        LR"(bott?(om)?|back)",
        LR"(ts)",
        LR"(bs)",
        LR"(^tsk$)",
        LR"(^bsk$)",
        LR"(^smt$)",
        LR"(^smb$)",
        LR"(^gm(\d+)?$)",
    });
    return patterns;
}

// Takes the 1-based pattern number; i must lie from 1 to 31, as the index is not checked.
const std::wregex& X(int i) {
    return SuffixPatterns()[static_cast<std::size_t>(i - 1)];
}

using SuffixList = std::vector<LayerSuffixEntry*>;

// A match also refreshes the entry's number from the suffix. When no number is found the old one
// stays, and a failed match changes nothing.
bool Hit(LayerSuffixEntry* e, int pattern) {
    if (!rename_text::Found(e->suffix, X(pattern))) return false;
    const int number = rename_text::FirstNumber(e->suffix);
    if (number >= 0) e->number = number;
    return true;
}

// Entries without a number carry -1 and so come first. Equal numbers keep their earlier order,
// which is suffix order for lists built from Entries.
void SortSuffixesByNumber(SuffixList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const LayerSuffixEntry* a, const LayerSuffixEntry* b) { return a->number < b->number; });
}

int Count(const SuffixList& all, int kind, int side) {
    return static_cast<int>(std::count_if(
        all.begin(), all.end(), [&](const LayerSuffixEntry* e) { return e->kind == kind && e->side == side; }));
}

// The inner order of the layer-extension report, stored on the job as a
// pointer to a wide text; null when the job carries none.
const std::wstring* InnerSignalSort(ZrJob* job) {
    // The text is borrowed and not freed here. NameLayers takes null as the cue to order the inner
    // layers by number instead.
    Attribute* attribute = job->GetObjectAttribute();
    _variant_t value;
    if (!attribute || !attribute->GetValue("ptr_job_innerSignalSort", value)) return nullptr;
    return value.GetPointerAs<const std::wstring>();
}

}  // namespace

// The map owns the entries, while the layers they point to belong elsewhere. Lists returned by
// Entries share these pointers and must not outlive the recogniser.
LayerSuffixRecognizer::~LayerSuffixRecognizer() {
    for (auto& item : suffixMap) delete item.second;
}

// Walking the map yields ascending suffix order, which decides ties wherever a later pass takes
// the first fitting entry.
std::vector<LayerSuffixEntry*> LayerSuffixRecognizer::Entries() const {
    std::vector<LayerSuffixEntry*> list;
    for (const auto& item : suffixMap) list.push_back(item.second);
    return list;
}

void LayerSuffixRecognizer::Recognize() {
    if (!pJob) return;
    // The result is dropped; the call just gets the patterns compiled before the layers are
    // handled.
    SuffixPatterns();
    message.clear();
    unrecognised.clear();
    for (ZrLayer* layer : pJob->GetLayers()) {
        if (layer->GetLayerType() == LAYER_DRILL || layer->GetLayerType() == LAYER_ROUTING) continue;
        std::wstring suffix = layer->GetName();
        // The text after the last dot counts, so "Board.Top-Side" becomes "top_side". A name
        // without a dot is used whole.
        const std::size_t dot = suffix.rfind(L'.');
        if (dot != std::wstring::npos) suffix.erase(0, dot + 1);
        suffix = rename_text::Lower(suffix);
        std::replace(suffix.begin(), suffix.end(), L'-', L'_');
        // The first layer with a suffix gets the entry. A later one with the same suffix gets
        // none, so the passes below do not touch it and it has to be settled right here.
        if (suffixMap.count(suffix) == 0) {
            auto* e = new LayerSuffixEntry;
            e->layer = layer;
            e->suffix = suffix;
            e->number = rename_text::FirstNumber(suffix);
            suffixMap.emplace(suffix, e);
            continue;
        }
        // For a repeated suffix the old name decides: one ending in "gm1" makes the layer
        // LAYER_ROUT, for example. The comparison is case-sensitive, and a layer that fits none of
        // the cases keeps its type and adds a problem line.
        const std::wstring old = layer->GetOldName();
        const std::wstring tail = old.size() >= 3 ? old.substr(old.size() - 3) : old;
        if (tail == L"txt")
            layer->SetLayerType(LAYER_DRILL);
        else if (tail == L"gm1")
            layer->SetLayerType(LAYER_ROUT);
        else if (old.find(L"mfgcode") != std::wstring::npos)
            layer->SetLayerType(LAYER_OTHER);
        else
            message += std::wstring(layer->GetName()) + L"有相同层名，未识别\n";
    }
    // Every entry needs its kind before ResolveSides starts, because that pass counts how many
    // tops and bottoms the whole set has.
    for (auto* e : Entries()) Classify(e);
    ResolveSides();
    TwinSurfaces();
    NameLayers();
    std::vector<std::pair<int, int>> kindSides;
    for (auto* e : Entries()) kindSides.emplace_back(e->kind, e->side);
    // Appended rather than assigned, so the lines for repeated suffixes stay in front.
    message += ValidateLayerSet(kindSides);
    for (auto* e : Entries()) {
        if (e->kind == 10) unrecognised.push_back(e->suffix);
    }
    if (m_log && !message.empty()) WriteLog();
}

// The first matching rule wins, so the order of the rules is part of the result. "silk" fits both
// pattern 8 and pattern 9; 8 is tried first and gives kind 2, side 1. An entry that matches
// nothing keeps kind 10.
void LayerSuffixRecognizer::Classify(LayerSuffixEntry* e) {
    // Rows for the patterns 1 to 13 (4 only marks planes); -1 keeps the side.
    static const int kinds[12] = {0, 0, 0, 0, 1, 1, 2, 2, 6, 6, 8, 5};
    static const int patterns[12] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    static const int sides[12] = {1, 3, 2, -1, 1, 3, 1, 3, 1, 3, 1, 1};
    for (int i = 0; i < 12; ++i) {
        if (!Hit(e, patterns[i])) continue;
        e->kind = kinds[i];
        if (sides[i] >= 0) e->side = sides[i];
        // "gp2" passes pattern 3 as inner copper and also pattern 4, so it becomes a plane; "g2"
        // passes pattern 3 alone and stays a plain signal layer.
        if (patterns[i] == 3 && rename_text::Found(e->suffix, X(4))) e->plane = true;
        return;
    }
    // The suffix alone cannot tell drill data from a drawing of it, so the layer itself is
    // examined to choose between kind 3 and kind 8.
    if (Hit(e, 14)) {
        e->kind = rename_text::LooksLikeDrillLayer(pJob->GetWorkStep(), e->layer, true) ? 3 : 8;
        e->side = 1;
        return;
    }
    if (Hit(e, 15)) {
        e->kind = 9;
        e->side = 1;
        // These two names are set at once because NameLayers gives no name to kind 9.
        if (rename_text::Found(e->suffix, X(16)))
            e->layer->SetName(ZrLayer::GetLayerStandard(STD_GPT).c_str());
        else if (rename_text::Found(e->suffix, X(17)))
            e->layer->SetName(ZrLayer::GetLayerStandard(STD_GPB).c_str());
        return;
    }
    // This rule and the next two settle the kind but leave the side at 0 for ResolveSides, since
    // such suffixes may carry just a number or a general word.
    if (Hit(e, 18)) {
        e->kind = 1;
        return;
    }
    if (Hit(e, 19)) {
        e->kind = 2;
        return;
    }
    if (Hit(e, 20)) {
        e->kind = 6;
        return;
    }
    // "gbr" says nothing about the content, so the old name is searched for outline words. Without
    // one the entry remains unrecognised.
    if (e->suffix == L"gbr" && rename_text::Found(rename_text::Lower(e->layer->GetOldName()), X(21))) {
        e->kind = 5;
        e->side = 1;
    }
}

// Works from words first, then from numbers: a side named in the suffix is settled before the
// counts below are taken, and the remaining gaps are filled by position.
void LayerSuffixRecognizer::ResolveSides() {
    const SuffixList all = Entries();
    for (auto* e : all) {
        if (e->side != 0) continue;
        const int number = rename_text::FirstNumber(e->suffix);
        if (number >= 0) e->number = number;
        if (rename_text::Found(e->suffix, X(23)))
            e->side = 1;
        else if (rename_text::Found(e->suffix, X(24)))
            e->side = 3;
    }

    // Signals: two tops or two bottoms lose their sides; the open ones are
    // ordered by number.
    const int t = Count(all, 0, 1), b = Count(all, 0, 3);
    // Collected before any side is cleared below, so copper that loses its side there is not
    // handed a new one by position. It stays at side 0, and NameLayers then leaves its name alone.
    SuffixList open;
    for (auto* e : all) {
        if (e->kind == 0 && e->side == 0) open.push_back(e);
    }
    if (t > 1 || b > 1) {
        for (auto* e : all) {
            if (e->kind == 0 && (e->side == 1 || e->side == 3)) e->side = 0;
        }
    }
    SortSuffixesByNumber(open);
    // With no top or bottom known, copper numbered 1, 2, 3, 4 becomes top, inner, inner, bottom.
    // If a top exists already, the first open one is inner too, unless it is also the last and no
    // bottom is known. A single open layer with neither side known becomes top.
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (t == 0 && i == 0)
            open[i]->side = 1;
        else if (b == 0 && i + 1 == open.size())
            open[i]->side = 3;
        else
            open[i]->side = 2;
    }

    // Solder mask, silk and paste have no inner side, so open entries can only fill a missing top
    // or bottom.
    for (int kind : {1, 2, 6}) {
        const int top = Count(all, kind, 1), bottom = Count(all, kind, 3);
        SuffixList none;
        for (auto* e : all) {
            if (e->kind == kind && e->side == 0) none.push_back(e);
        }
        // Both places are taken, so the extra entries become documents of kind 9. The kind checks
        // further down then pass them over.
        if (top == 1 && bottom == 1 && !none.empty()) {
            for (auto* e : none) {
                e->kind = 9;
                e->side = 1;
            }
        }
        SuffixList numbered;
        for (auto* e : none) {
            if (e->kind == kind && e->side == 0 && e->number >= 1) numbered.push_back(e);
        }
        // Three or more numbered candidates are too many for two places, so their sides stay open.
        if (numbered.size() >= 3) continue;
        if (!numbered.empty()) {
            SortSuffixesByNumber(numbered);
            LayerSuffixEntry* first = numbered.front();
            bool firstGotTop = false;
            if (top == 0) {
                first->side = 1;
                firstGotTop = true;
            }
            // Two masks numbered 1 and 4 become top and bottom. When there is a single one, it
            // must not be turned into the bottom after it has just been made the top.
            if (bottom == 0 && !(numbered.back() == first && firstGotTop)) numbered.back()->side = 3;
        } else if (none.size() == 1 && none.front()->kind == kind) {
            // Reached when no candidate has a number of 1 or more. A lone one fills the top first,
            // and the bottom if exactly one top is known.
            if (top == 0)
                none.front()->side = 1;
            else if (top == 1 && bottom == 0)
                none.front()->side = 3;
        }
    }
}

// Some suffixes fit two kinds of surface. When one kind has two layers on a side and another has
// none there, the entry with the ambiguous suffix changes kind and keeps its side.
void LayerSuffixRecognizer::TwinSurfaces() {
    const SuffixList all = Entries();
    const int maskTop = Count(all, 1, 1), maskBot = Count(all, 1, 3);
    const int silkTop = Count(all, 2, 1), silkBot = Count(all, 2, 3);
    const int pasteTop = Count(all, 6, 1), pasteBot = Count(all, 6, 3);
    // Changes at most one entry, the first in suffix order that fits, so that its twin keeps the
    // old kind.
    auto convert = [&all](int kind, int side, int pattern, int newKind) {
        for (auto* e : all) {
            if (e->kind == kind && e->side == side && rename_text::Found(e->suffix, X(pattern))) {
                e->kind = newKind;
                return;
            }
        }
    };
    if (maskTop == 2 && silkTop == 0) convert(1, 1, 25, 2);
    if (maskBot == 2 && silkBot == 0) convert(1, 3, 26, 2);
    if (silkTop == 2 && maskTop == 0) convert(2, 1, 27, 1);
    if (silkBot == 2 && maskBot == 0) convert(2, 3, 28, 1);
    // With "gts" and "smt" both read as top mask, one top silk present and no top paste, "smt"
    // turns into top paste.
    if (maskTop == 2 && pasteTop == 0) convert(1, 1, 29, 6);
    if (maskBot == 2 && pasteBot == 0) convert(1, 3, 30, 6);
}

void LayerSuffixRecognizer::NameLayers() {
    SuffixList inner, outline;
    auto setName = [](LayerSuffixEntry* e, EnumStandardLayer entry) {
        e->layer->SetName(ZrLayer::GetLayerStandard(entry).c_str());
    };
    // Indexed by kind, then 0 for top and 1 for bottom. Rows 3 to 5 are fillers that keep kind 6
    // at its index; the condition below does not let those kinds read the table.
    static const EnumStandardLayer names[7][2] = {
        {STD_TOP_LAYER, STD_BOT_LAYER},     {STD_TOP_SOLDER, STD_BOT_SOLDER},   {STD_TOP_SILK, STD_BOT_SILK},
        {STD_LAYER_COUNT, STD_LAYER_COUNT}, {STD_LAYER_COUNT, STD_LAYER_COUNT}, {STD_LAYER_COUNT, STD_LAYER_COUNT},
        {STD_TOP_PASTE, STD_BOT_PASTE}};
    for (auto* e : Entries()) {
        ZrLayer* layer = e->layer;
        // The kind is cast straight to LayerType, so the kind numbers used in the passes must stay
        // equal to that enum's values.
        layer->SetLayerType(static_cast<LayerType>(e->kind));
        layer->SetLayerAttr(e->kind == 8 || e->kind == 9 || e->kind == 10 ? LAYER_ATTR_MISC : LAYER_ATTR_BOARD);
        // Inner copper and outlines are put aside because their names depend on how many there are
        // and in what order.
        if (e->kind == 0 && e->side == 2) {
            inner.push_back(e);
        } else if (e->kind == 8) {
            setName(e, STD_DRL_DRAW);
        } else if (e->kind == 5) {
            outline.push_back(e);
        } else if ((e->kind == 0 || e->kind == 1 || e->kind == 2 || e->kind == 6) && (e->side == 1 || e->side == 3)) {
            setName(e, names[e->kind][e->side == 1 ? 0 : 1]);
        }
    }

    if (!inner.empty()) {
        SuffixList ordered;
        // The job's stored order goes before the numbers in the suffixes. It is a list of suffixes
        // separated by dots, such as "g2.g1", and is put in lower case to match the entries.
        const std::wstring* sortText = InnerSignalSort(pJob);
        if (sortText) {
            const std::wstring text = rename_text::Lower(*sortText);
            std::vector<std::wstring> pieces;
            std::size_t start = 0, dot;
            while ((dot = text.find(L'.', start)) != std::wstring::npos) {
                if (dot > start) pieces.push_back(text.substr(start, dot - start));
                start = dot + 1;
            }
            pieces.push_back(text.substr(start));
            // The list is used only when its length equals the number of inner layers; otherwise
            // they stay in suffix order.
            if (pieces.size() == inner.size()) {
                for (const auto& piece : pieces) {
                    for (auto* e : inner) {
                        if (e->suffix == piece) {
                            ordered.push_back(e);
                            break;
                        }
                    }
                }
            } else {
                ordered = inner;
            }
        } else {
            ordered = inner;
            SortSuffixesByNumber(ordered);
        }
        // Numbering starts at 2 and follows the position, not the number in the suffix: inner
        // layers numbered 5 and 9 are named with 2 and 3. Planes and signals share the counter and
        // differ in prefix.
        int k = 2;
        for (auto* e : ordered) {
            const EnumStandardLayer prefix = e->plane ? STD_INNER_PREFIX_N : STD_INNER_PREFIX;
            e->layer->SetName((ZrLayer::GetLayerStandard(prefix) + std::to_wstring(k++)).c_str());
            if (e->plane) e->layer->SetNegtive(true);
        }
    }

    const std::wstring outlineName = ZrLayer::GetLayerStandard(STD_OUTLINE);
    if (outline.size() == 1) {
        outline.front()->layer->SetName(outlineName.c_str());
    } else {
        // The first outline that is not a "gm" suffix takes the plain name, and later ones add
        // their index in the list. With "gko", "gm1" and "out", "gko" gets the plain name, "gm1"
        // keeps its suffix and "out" gets the name followed by 2.
        bool first = true;
        for (std::size_t p = 0; p < outline.size(); ++p) {
            LayerSuffixEntry* e = outline[p];
            if (rename_text::Found(e->suffix, X(31))) {
                e->layer->SetName(e->suffix.c_str());
            } else if (first) {
                e->layer->SetName(outlineName.c_str());
                first = false;
            } else {
                e->layer->SetName((outlineName + std::to_wstring(p)).c_str());
            }
        }
    }
}

// Runs after NameLayers, so the name column shows the new layer names.
void LayerSuffixRecognizer::WriteLog() {
    std::wstring text;
    if (!vecGerber.empty() && vecGerber.front()) text += PathFolder(vecGerber.front()->GetFilePath());
    text += L"\n后缀,文件名,层类别,层属性\n";
    const SuffixList all = Entries();
    // Rows follow the fixed group order, and within a group the suffix order. An entry whose kind
    // and side are not among the groups gets no row.
    for (const auto& group : LogGroupOrder()) {
        for (auto* e : all) {
            if (e->kind != group.first || e->side != group.second) continue;
            text += e->suffix + L"," + e->layer->GetName() + L"," + KindText(e->kind, e->side == 1) + L"," +
                    SideText(e->side) + L"\n";
        }
    }
    for (const auto& name : unrecognised) text += name;
    text += message + L"识别异常\n";
    AppendRenameTestLog("suffixRename.csv", text, true);
}

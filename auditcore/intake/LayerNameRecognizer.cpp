/*
 * Sorts the layers of a job into kinds (signal, mask, silk, paste, outline, drill drawing,
 * miscellaneous) and board sides by matching their names against numbered regular expressions,
 * then gives the layers standard names. Recognize drives the work: names are normalised into
 * entries, StrictPass and LoosePass set kind and side, ResolveSidesFromParts and the fix-up passes
 * settle open cases by comparing entries of one kind, and NameLayers writes the outcome to the
 * layers. The passes hand results on through the shared entries in entryMap, so their order
 * matters. Kind 10 and SIDE_NONE mean undecided. ValidateNames and WriteNameLog report what did
 * not add up.
 */
#include "auditcore/intake/LayerNameRecognizer.h"

#include <algorithm>
#include <regex>

#include "auditcore/intake/LayerAutoRename.h"
#include "auditcore/intake/RenameText.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"

namespace {

// The name patterns, numbered from 1. Compiled once per process (a
// function-local static initialises thread-safely) and only read afterwards,
// so recognisers on several threads share them.
const std::vector<std::wregex>& NamePatterns() {
    // A pattern's position is its number: 1 to 16 are the strict rows, 17 to 30 the loose rows, 31
    // to 35 side words, 36 any digit, 37 and 38 lone side letters, 39 to 46 the tests of the
    // fix-up passes. Inserting or removing one shifts all later numbers, so the tables in
    // StrictPass and LoosePass and the N(...) calls must follow. Pattern 16 is written as two
    // adjacent literals, which the language joins into one string; a comma between them would make
    // two patterns.
    static const std::vector<std::wregex>
        patterns =
            rename_text::
                Compile(
                    {
                        LR"(^g?tl$|顶层线路|正面层|^_*(\d+)?_?top_*(\d+)?_?(side)?$|^lt$|^topro$|^topl$|^cam_top$|^top_s\d+$|^l_?top$|^t_?rou$|rout_?top|^front$|^comp(onent)?$|^r_?t(op)$|^t(op)?_?r$|^tp_pt$|^(\d+)?c?cs$|^(\d+)?_?aw_comp$|^kupfer1$|^cmp$)",
                        LR"(^g?bl$|底层线路|背面层|^_*(\d+)?_?bott?(tom)?_*(\d+)?_?(side)?$|^btm$|^lb$|^botro$|^botl$|^cam_bot(tom)?|^bot_s\d+$|^l_?bot(tom)?$|^b_?rou$|rout_?bot(tom)?|^back$|^sold(er)?$|^r_b(ot)?(tom)?$|^bot(tom)?_?r$|^bt_pt$|^(\d+)?c?ss$|^(\d+)?_?aw_sold$|^kupfer2$)",
                        LR"(^inn(er)_*\d+$|internal_*\d|^(\d+)?gp?\d+$|^_*l?(\d+)?_*(gnd|vcc|vdd|ground|sig)_*(\d+)?$|^\d+_?is$|负片|inner_?(top|bot(tom)?)|(top|bot(tom))_?inner|^(\d+)_?(\d+)?v$|lay_?pw$|\d+g\d+p)",
                        LR"(^art\d+$|线路|^l\d+[tb]?$)",
                        LR"(^g?ts$|^csm$|^_*smpr_*$|^bms$|^ra$|topsolderstop|^mtp?$|^tm$|^(\d+)?_?sm_comp$|^(\d+)?_?sm_?t(op)?$|^t(op)?_?sm$|^slc$|^tsm$|^cmk$|^creg$|^topve$|^loetstop1$|^tso$|^tm$|^top_?ma?sk$|^cm$|^tstop$|^tmk$)",
                        LR"(^g?bs$|^ssm$|^_*smse_*$|^tms$|^rb$|bottomsolderstop|^mbt?$|^bm$|^(\d+)?_?sm_sold$|^(\d+)?_?sm_?b(ot(tom)?)?$|^b(ot(tom)?)?_?sm$|^sls$|^bsm$|^smk$|^sreg$|^botve$|loetstop2$|^bso$|^bm$|^bot(tom)?ma?sk$|^sm$|^bstop$|^bmk$)",
                        LR"(阻焊|绿油|^green|solder_?mask|^(\d+)?_?sm\d+$|^ml(\d+)$)",
                        LR"(^g?tp$|^tsp$|^sp[tc]$|^p[ta]$|^(\d+)?_?pm_?comp(onent)?$|^pmt$|^mlc$|^tsmd$|^smd_?top$|^top_?smd$|^psp$|^tps$|^smt_?top$|^pst$)",
                        LR"(^g?bp$|^bsp$|^sp[bs]$|^pb$|^(\d+)?_?pm_?sold$|^pmb$|^mls$|^bsmd$|^smd_?bot(tom)?$|^bot(tom)?_?smd$|^ssp$|^bps$|^smt_?bot$|^psb$)",
                        LR"(paste|stencil|钢网|贴片|锡膏|助焊|^smd(\d+)?$|^pl(\d+)$|^(\d+)?_?tp(\d+)$)",
                        LR"(^g?to$|^(\d+)?_*sst_*(\d+)?$|^_*slpr_*$|^stop$|^_?ss_*t(op)?$|top_*ss$|^s[ta]$|text_top|legend_?top|top_?legend|^slt$|^si_?top$|^stp$|^(\d+)?_?ss_?comp$|^xlc$|^tss$|^bestueckung1$|^cs$)",
                        LR"(^g?bo$|^(\d+)?_*ssb_*(\d+)?|^_*slse_*$|^sbot(tom)?$|^_?ss_?bot(tom)?$|bot(tom)?_*ss$|^_*ssb$|^sb$|text_bot(tom)?|legend_?bot|bot(tom)?_?legend|^slb$|^si_?bot(tom)?$|^(\d+)?_?ss_sold(er)?$|^xls$|^bss$|^bestueckung2$|^bsi$|^ss$)",
                        LR"(丝印|字符|白油|白字)",
                        LR"(^d_?d\d+$|孔符|^gd$|^nc$|^2nd$|^n?pth$|^g[dg]1$|^dr$|dril?(\d+)_(\d+)$|drill_ident_drawing|^dril$|^dra?w$)",
                        LR"(^g?ko[0-9]?$|^gm\d+$|2d_?line|out_?line|contour|^panel$|panel.*rout|^_*pnl_*$|^_*rout(ing)?_*$|^mech(ine)?_*(\d+)?|dimension|^brd$|^(pcb)?out$|nc_?rou(t)?|^umriss$)",
                        LR"(^ad[tb]_*(\d+)?|装配|^ad[tb]$|assembly|^asm_?((top)|(bot))|manufact|^all$|document|^notes?$|technicalspec)"
        LR"(ification|(top|bot(tom)?)_?ass|ass_?(top|bot(tom)?)|smartdrill|detail|mfgcode|keep_in_keep_out|标记|margin|cmts_user|dwgs_user|readonly|crtyd|pcb_material|^mill(ing)?_|mill(ing)?$|^sk$|glue_mask_(top|bottom)|pad_edit_layer|^dwg$|pad_?mask|^text$|^ohmic$|^xsilk2sold|information)",
                        LR"(smcs$|^mst$|^p?sm$|^(\d+)?_?ce$|^mac$|^mkt$|^smc$|^sr_?top$|sloder_?top)",
                        LR"(smps$|^msb$|^ssm$|^(\d+)?_?se$|^mas$|^mkb$|^sms$|^sr_?bot$|sloder_?bot(tom)?)",
                        LR"((soi?ld(er)?_*ma?sk|soi?ld(er)?(?!p)|resist|绿|阻焊?|焊盘|mask|msk|smk|so?d|rsst|^m_*(\d+)$|^(\d+)?_?som_?)|^sm1?$|layer_?(\d+)_?res|reslay(\d+))",
                        LR"(sm[dt]\d+|paste?|pase?|pst|stencil|stenc|钢网?|贴片|^(\d+)?_*pm|pm_*(\d+)?$|^osp|soldp)",
                        LR"(sscs$|^si$|^pss$|^(\d+)?_?ccm$|top_?print|^silka$)",
                        LR"(ssps$|^sss$|^(\d+)?_?scm$|silk_?sold(er)?$|bot_?print|^silkb$)",
                        LR"(silkscreen|screen|silk?|slik|s[il]?k|丝|白|^s_*(\d+)$|over_?la?y|clk|opis|ident|^tsl$|^si1?$|^(\d+)?_?ss_?(\d+)$|scre_?lay|^cm(\d)$)",
                        LR"(draw|drill|drl|via|fab|d_?d|孔符?|dirll?|^d\d$|^dirr$|^(nc)?dill$|^pth_?slot$|^dc$|drimap|^map_?(set|pnl)?|^md[1-2]$|^hd$)",
                        LR"(p?gp(\d+)?$|^pgd_?(\d+)$|^(in(?!g)|inn|inn?er)_?(plane)?(\d+)?$|(\d+)_?inner|inner_?(layer)?(\d+)|mid|^_*gn_*$|(\d+)?_?pwr?_?(\d+)?$|gnd_?(layer)?(\d+)?|inter.*\d+|vcc|bridge|(\d+)?pow(er)?_?(\d+)?|in(\d+)_?cu|^i[tb]$|^s_?\d+$|^p[0-9][0-9]?$|^m[0-9][0-9]?l$|^(\d+)?_?(s|v|is|si|sig|sign|atr|lay(er)?)(\d+)?$|^(\d+)_?v_?(\d+)p?$|^g?l\d+n?$|^pln_?(\d+)_?[tb]?$)",
                        LR"(top_?(rout|lay(er)?)|^comp?p?$|^tr$|^lc$|^(\d+)_?pat_top$|^aside$|^ct$|^_?t$|^top_?trk$|^primary(side)?$|^(\d+)?_?primary$|^top_?metal$|^pri$|^cl$|^(\d+)?_?comp$|^(lay(er)?|l)_?(\d+)_?top$)",
                        LR"(bot(tom)?_?(rout|lay(er)?)|^sold?p?$|^br$|^ls$|^(\d+)_?pat_bot(tom)?$|^bside$|^cb$|^_?b$|^bot(tom)?trk$|^secondary(side)?$|^(\d+)?_?secondary$|^ps$|^(\d+)?_?bom$|^(\d+)?_?bottm$|^bot(tom)?_?metal$|^sec$|^sl$|^(\d+)?_?sold(er)?$|^lay(er)?_?(\d+)_?bot(tom)?$)",
                        LR"(copp?e?r?|cooper|ele?c|art|trac|线|铜|电|光绘|layout|lyr?_?\d+|pattern?|etch|_l\d+|^l_?\d+|wire|routing|router?|signal|singal|single|sig_?(\d+)?|(\d+)?_?sig(nal)?\d+?|int_*\d+|cu(?![t])|^lay(er)?_?(\d+)$|^lay(er)?_?(\d+)_?[0-9]v[0-9]?$|^(\d+)?_*la_*(\d+)?$|^(\d+)?_?(\d+)?_?((top)|(bot(tom)?|btm)|(side))$|^rt(\d+)$|^[12]c$|^is(\d+)_?(top|bot(tom)?)?$|^composite_?(\d+)$|conductor|^routl[0-9][0-9]?|^i(\d+)$|^rout_?(\d+)$|^line_?(\d+)$|^\d+l|^l\d+)",
                        LR"(cut|outline|^_*line_*$|mech|panel|border|轮廓|board_?side|board_?out?line|board|rectangle|2d_?line|^_*rout?_*$|dim|cnc|pin_?ban|gko|profile|拼版|拼板|edges?|板框|keep_?out$|keep_?in$|ouline|outl$|边界|box|^nm$|^g?ml$|^r$|^(\d+_)?ol$|^oblong$|^fat$|^shape$|^pcs$|边缘|^bdr$|^bd$)",
                        LR"(^(\d+)?_*ad_?[tb]|asm|^ast|ass?y|assem|info|place|bond(ing)?.*|^asb|nc_?legend|drill_?legend|section|ass|through|^ref_)",
                        LR"(_?top|顶|上|正|^_?front$)",
                        LR"(_?bot|bottom|btm|底|下|反|^_?back$)",
                        LR"(inn(er)?|in(?!g)|mid|inter|gnd|pw|vcc)",
                        LR"(comp|cmp|^_?t_?$|^_*cs|front|tp|up|prim)",
                        LR"(bott?om|butt?om|bott?|^_?b_?$|btm|^_*ss$|bom|button|back|sold|bt|down|sec)",
                        LR"([0-9]+)",
                        LR"(^_*[tcaf]_*$)",
                        LR"(^_*[bs]_*$)",
                        LR"(^si?_?\d+$)",
                        LR"(^cs$)",
                        LR"(^ss$)",
                        LR"(pas[tk]|smd|^pmask|patse|paste|poster|^sm[tb]$)",
                        LR"(^ts$)",
                        LR"(^bs$)",
                        LR"(^m\d+$)",
                        LR"(^layer_\d+$)",
                    });
    return patterns;
}

// The argument must lie between 1 and 46, because operator[] does no range check.
const std::wregex& N(int i) {
    return NamePatterns()[static_cast<std::size_t>(i - 1)];
}

// Searches the pattern in the entry's working name and records the match,
// the text around it and the first number of the match.
bool SearchEntry(LayerNameEntry* e, int pattern) {
    // The match holds iterators into e->name, so the pieces are copied out before anything may
    // change the name. A miss leaves the entry untouched; a hit replaces matched and parts even
    // where a caller only wants a yes or no. For "board_top_paste", pattern 10 leaves matched
    // "paste" and the single part "board_top_", from which ResolveSidesFromParts later reads the
    // side.
    std::wsmatch m;
    if (!std::regex_search(e->name, m, N(pattern))) return false;
    e->matched = m.str(0);
    e->parts.clear();
    const std::wstring before = m.prefix().str(), after = m.suffix().str();
    if (!before.empty()) e->parts.push_back(before);
    if (!after.empty()) e->parts.push_back(after);
    // A match without digits keeps the earlier number, so a later hit on a word such as "top" does
    // not lose it.
    const int number = rename_text::FirstNumber(e->matched);
    if (number >= 0) e->number = number;
    return true;
}

// Unlike SearchEntry this records nothing. The parts count too: "b_paste" fails pattern 38 as a
// whole, but its leftover part "b_" passes.
bool PlainHit(const LayerNameEntry* e, int pattern) {
    if (rename_text::Found(e->name, N(pattern))) return true;
    for (const auto& part : e->parts) {
        if (rename_text::Found(part, N(pattern))) return true;
    }
    return false;
}

using EntryList = std::vector<LayerNameEntry*>;

// Entries without a number carry -1 and come first; the stable sort keeps the incoming order among
// equal numbers.
void SortByNumber(EntryList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const LayerNameEntry* a, const LayerNameEntry* b) { return a->number < b->number; });
}

// Trims the common text of the working names; the names change only when at
// least two characters were removed. Returns the removed text.
std::wstring TrimEntries(const EntryList& list) {
    // TrimCommonString edits the strings it is given, so it works on copies that are written back
    // only past the threshold below. The keys of entryMap keep the untrimmed names.
    std::vector<std::wstring> names;
    for (const auto* e : list) names.push_back(e->name);
    const std::wstring removed = TrimCommonString(names);
    if (removed.size() >= 2) {
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->name = names[i];
    }
    // The result can be a single character while the names stay as they were.
    return removed;
}

// Splits entries of one kind between the two outer faces. Lone letters come first (t, c, a or f
// for top, b or s for bottom), with at most one entry taken per side; numbers decide what is left.
// Sides that are already set are never changed here.
void ResolveSurfaceSides(const EntryList& list) {
    for (auto* e : list) {
        if (e->side == SIDE_NONE && PlainHit(e, 37)) {
            e->side = SIDE_TOP;
            break;
        }
    }
    for (auto* e : list) {
        if (e->side == SIDE_NONE && PlainHit(e, 38)) {
            e->side = SIDE_BOTTOM;
            break;
        }
    }
    int t = 0, b = 0;
    EntryList numbered;
    for (auto* e : list) {
        t += e->side == SIDE_TOP;
        b += e->side == SIDE_BOTTOM;
        if (e->side == SIDE_NONE && e->number != -1) numbered.push_back(e);
    }
    if (t == 1 && b == 1) return;
    // Numbers are used only for one or two open entries; with three or more, the lowest and
    // highest would be a guess, so the sides stay open.
    if (numbered.empty() || numbered.size() > 2) return;
    SortByNumber(numbered);
    LayerNameEntry* first = numbered.front();
    bool firstGotTop = false;
    if (t == 0) {
        first->side = SIDE_TOP;
        firstGotTop = true;
    }
    // With no side known, numbers 1 and 4 become top and bottom. A lone numbered entry becomes top
    // if that side is free and must not then be overwritten as bottom; if a top exists already, it
    // becomes the bottom.
    if (b == 0) {
        LayerNameEntry* last = numbered.back();
        if (!(last == first && firstGotTop)) last->side = SIDE_BOTTOM;
    }
}

// Starts over for a small group: trimming the text its own members share can shorten the names to
// the lone letters that ResolveSurfaceSides looks for. The sides are cleared first because that
// function skips entries that have one.
void ReassignSides(const EntryList& list) {
    for (auto* e : list) e->side = SIDE_NONE;
    TrimEntries(list);
    ResolveSurfaceSides(list);
}

struct SideGroups {
    EntryList top, bottom, inner, none;
};

// The groups are a snapshot of pointers. Changing an entry's kind or side later does not move it
// between groups, so the fix-up passes test the sizes as they were on entry.
SideGroups GroupOfKind(const EntryList& all, int kind) {
    SideGroups g;
    for (auto* e : all) {
        if (e->kind != kind) continue;
        if (e->side == SIDE_TOP)
            g.top.push_back(e);
        else if (e->side == SIDE_BOTTOM)
            g.bottom.push_back(e);
        else if (e->side == SIDE_INNER)
            g.inner.push_back(e);
        else
            g.none.push_back(e);
    }
    return g;
}

// Completes the sides of a kind with at most two entries.
void SingleKindCompletion(const SideGroups& g) {
    // The counts start from the sides already known and then take in what ReassignSides settles,
    // so the fallback below sees both.
    std::size_t t = g.top.size(), b = g.bottom.size();
    if (!g.none.empty()) {
        ReassignSides(g.none);
        for (auto* e : g.none) {
            t += e->side == SIDE_TOP;
            b += e->side == SIDE_BOTTOM;
        }
        for (auto* e : g.none) {
            if (e->side != SIDE_NONE) continue;
            // Fallback for an entry that neither letter nor number could place: it takes the top
            // if that is free, otherwise the bottom, and becomes unknown when both are taken. A
            // mask without a side next to one top mask thus ends as the bottom mask.
            if (t == 0)
                e->side = SIDE_TOP;
            else if (b != 0)
                e->kind = 10;
            else
                e->side = SIDE_BOTTOM;
        }
    }
    // Two entries that both claimed one side are split again by trimmed name or number, for
    // example 1 to top and 2 to bottom. A pair that cannot be split ends without a side.
    if (t == 2) ReassignSides(g.top);
    if (b == 2) ReassignSides(g.bottom);
}

}  // namespace

// The flag matters for kind 9 alone, where it picks between the text for a settled miscellaneous
// layer and the one for an unknown attribute. Kinds without a case give an empty string.
std::wstring KindText(int kind, bool settledDocument) {
    switch (kind) {
        case 0:
            return L"线路";
        case 1:
            return L"阻焊";
        case 2:
            return L"字符";
        case 3:
            return L"钻孔";
        case 4:
            return L"锣带";
        case 5:
            return L"边框";
        case 6:
            return L"贴片";
        case 8:
            return L"孔符";
        case 9:
            return settledDocument ? L"杂层" : L"未知属性";
        case 10:
            return L"未知层";
        default:
            return L"";
    }
}

// The cases are the numeric side values that the tables in StrictPass and LoosePass store;
// anything else, including SIDE_NONE, reads as unknown direction.
std::wstring SideText(int side) {
    switch (side) {
        case 1:
            return L"顶层";
        case 2:
            return L"内层";
        case 3:
            return L"底层";
        default:
            return L"未知方向";
    }
}

// Pairs of kind and side in the order of the log rows. WriteNameLog prints an entry only if its
// pair occurs here, so a new kind or side needs a pair of its own.
const std::vector<std::pair<int, int>>& LogGroupOrder() {
    static const std::vector<std::pair<int, int>> order = {
        {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 3}, {2, 1}, {2, 3}, {6, 1}, {6, 3}, {3, 1},  {5, 1},  {4, 1}, {0, 0},
        {1, 0}, {2, 0}, {6, 0}, {9, 1}, {9, 3}, {9, 0}, {8, 1}, {8, 3}, {8, 0}, {10, 1}, {10, 3}, {10, 0}};
    return order;
}

// Takes (kind, side) pairs and returns one line of text per broken rule, or an empty string when
// all rules hold. The checks are independent, so one set can yield several lines. Absent silk or
// paste draws no message, while absent signal or mask does.
std::wstring ValidateLayerSet(const std::vector<std::pair<int, int>>& kindSides) {
    auto count = [&kindSides](int kind, int side) {
        return static_cast<int>(std::count(kindSides.begin(), kindSides.end(), std::make_pair(kind, side)));
    };
    std::wstring out;
    auto line = [&out](const wchar_t* text) {
        out += text;
        out += L"\n";
    };
    const int sigTop = count(0, 1), sigBot = count(0, 3), sigInner = count(0, 2);
    if (sigTop > 1) line(L"顶层线路不为1");
    if (sigBot > 1) line(L"底层线路不为1");
    if (sigTop == 0 && sigBot == 0) line(L"无线路层");
    // Zero inner layers count as even and pass; one top, one bottom and three inner layers produce
    // this line.
    if (sigInner % 2 != 0) line(L"内层个数不为偶数");
    const int silkTop = count(2, 1), silkBot = count(2, 3), silkNone = count(2, 0);
    if (silkTop > 1 || silkBot > 1) line(L"顶层或底层丝印层数大于1");
    if (silkTop + silkBot + silkNone > 2) line(L"丝印层数大于1");
    if (silkNone > 0) line(L"存在未识别的丝印");
    const int maskTop = count(1, 1), maskBot = count(1, 3), maskNone = count(1, 0);
    if (maskTop == 0 && maskBot == 0)
        line(L"无阻焊层");
    else if (maskTop > 1 || maskBot > 1)
        line(L"顶层或底层阻焊层数大于1");
    if (maskTop + maskBot + maskNone > 2) line(L"阻焊层数大于1");
    if (maskNone > 0) line(L"存在未知方向的阻焊");
    const int pasteTop = count(6, 1), pasteBot = count(6, 3), pasteNone = count(6, 0);
    if (pasteTop > 1 || pasteBot > 1) line(L"顶层或底层贴片层数大于1");
    if (pasteTop + pasteBot + pasteNone > 2) line(L"贴片层数大于2");
    return out;
}

// The entries are created in Recognize and owned here; the layers they point to are not deleted.
LayerNameRecognizer::~LayerNameRecognizer() {
    for (auto& item : entryMap) delete item.second;
}

// Hands out pointers the recogniser still owns, so they must not be deleted or used after it is
// gone. The list is built anew on each call, but the entries are shared, and changes through it
// are seen by the later passes.
std::vector<LayerNameEntry*> LayerNameRecognizer::Entries() const {
    std::vector<LayerNameEntry*> list;
    for (const auto& item : entryMap) list.push_back(item.second);
    return list;
}

void LayerNameRecognizer::Recognize() {
    if (!pJob || !pOwner || pOwner->vecGerber.size() < 3) return;
    // Builds the pattern table before any member or layer is touched; the passes would otherwise
    // build it at their first lookup.
    NamePatterns();
    message.clear();
    unrecognised.clear();

    std::vector<ZrLayer*> duplicates;
    for (ZrLayer* layer : pJob->GetLayers()) {
        // Layers already typed as drill or routing keep their name and type and take no part in
        // the comparisons between entries.
        if (layer->GetLayerType() == LAYER_DRILL || layer->GetLayerType() == LAYER_ROUTING) continue;
        std::wstring name = layer->GetName();
        // Normalises the name to what the patterns expect: the text from the last dot on is cut,
        // letters become lower case and separators become underscores. "Top-Layer (1).GBR" turns
        // into "top_layer__1_". The extension plays no part in recognition.
        const std::size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos) name.erase(dot);
        name = rename_text::Lower(name);
        for (wchar_t& c : name) {
            if (c == L'-' || c == L' ' || c == L'~' || c == L'.' || c == L'#' || c == L'(' || c == L')') c = L'_';
        }
        // Names that normalise to the same text collide. The first layer keeps the slot; later
        // ones get no entry, so they are reported below but neither retyped nor renamed.
        if (!nameMap.emplace(name, layer).second) duplicates.push_back(layer);
    }
    for (ZrLayer* layer : duplicates) {
        message += layer->GetName();
        message += L"有相同层名，未识别\n";
    }
    for (const auto& item : nameMap) {
        auto* e = new LayerNameEntry;
        e->layer = item.second;
        e->name = item.first;
        entryMap.emplace(item.first, e);
    }
    // The loose pass trims the common text (the board name) only from four
    // names on; a smaller set has it trimmed here, so that its names read
    // as they do in a full set.
    if (entryMap.size() < 4) TrimEntries(Entries());

    // The order carries meaning. The loose rows only touch what the strict ones left at kind 10,
    // and the side step needs the parts their searches leave behind. Signals come before silk, and
    // masks before paste, because those steps hand entries on to the next kind. Validation comes
    // last because NameLayers can still turn inner layers into top and bottom.
    StrictPass();
    LoosePass();
    ResolveSidesFromParts();
    SignalFixUps();
    SilkFixUps();
    MaskFixUps();
    PasteFixUps();
    NameLayers();
    ValidateNames();
    // A run that raised no message writes no log.
    if (m_log && !message.empty()) WriteNameLog();
}

// Row i belongs to pattern i + 1, and the first hit wins, so the order of the patterns ranks them.
// "cs" meets pattern 1 and becomes top signal although pattern 11 lists it as silk too;
// SignalFixUps can correct that later. A side of -1 leaves the side alone. An entry that hits
// nothing keeps its kind and side, so a second run adds to the first.
void LayerNameRecognizer::StrictPass() {
    static const int kinds[16] = {0, 0, 0, 0, 1, 1, 1, 6, 6, 6, 2, 2, 2, 8, 5, 9};
    static const int sides[16] = {1, 3, 2, -1, 1, 3, -1, 1, 3, -1, 1, 3, -1, 1, 1, 1};
    for (auto* e : Entries()) {
        for (int i = 0; i < 16; ++i) {
            if (!SearchEntry(e, i + 1)) continue;
            e->kind = kinds[i];
            if (sides[i] >= 0) e->side = sides[i];
            break;
        }
    }
}

void LayerNameRecognizer::LoosePass() {
    const EntryList all = Entries();
    if (!all.empty()) {
        EntryList collected;
        for (auto* e : all) {
            // Paste, drill drawing, outline and miscellaneous entries with a known side stay out,
            // so their names do not affect which text counts as common.
            const bool open = e->kind == 0 || e->kind == 1 || e->kind == 2 || e->kind == 10;
            if (open || e->side == SIDE_NONE) collected.push_back(e);
        }
        // Many strict patterns are anchored to the whole name. Once a shared "brd7_" is gone,
        // "brd7_gtl" reads "gtl" and meets pattern 1. The rerun covers every entry and may replace
        // an earlier result.
        if (collected.size() >= 4 && !TrimEntries(collected).empty()) StrictPass();
    }
    // Rows for the loose patterns 17 to 30; -1 keeps the side, -2 takes it
    // from the side words.
    static const int kinds[14] = {1, 1, 1, 6, 2, 2, 2, 8, 0, 0, 0, 0, 5, 9};
    static const int sides[14] = {1, 3, -1, -1, 1, 3, -1, 1, 2, 1, 3, -2, 1, 1};
    for (auto* e : all) {
        if (e->kind != 10) continue;
        for (int i = 0; i < 14; ++i) {
            if (!SearchEntry(e, i + 17)) continue;
            e->kind = kinds[i];
            if (sides[i] >= 0) {
                e->side = sides[i];
            } else if (sides[i] == -2) {
                // The second search replaces matched and parts of the first. "etch_top" is found
                // by "etch", then by "_top", which becomes the recorded match with "etch" as the
                // remaining part.
                if (SearchEntry(e, 31))
                    e->side = SIDE_TOP;
                else if (SearchEntry(e, 32))
                    e->side = SIDE_BOTTOM;
                else if (SearchEntry(e, 33))
                    e->side = SIDE_INNER;
            }
            break;
        }
    }
}

// Settles open sides from the text around the match, then from the numbers within each kind.
// Entries that already have a side skip the word search but still count when their kind is
// balanced.
void LayerNameRecognizer::ResolveSidesFromParts() {
    EntryList signals, masks, silks, pastes;
    for (auto* e : Entries()) {
        if (e->side == SIDE_NONE) {
            for (const auto& part : e->parts) {
                // A number outside the match is taken only when the match gave none or zero.
                if (rename_text::Found(part, N(36)) && e->number < 1) e->number = rename_text::FirstNumber(part);
                if (rename_text::Found(part, N(31))) {
                    e->side = SIDE_TOP;
                    break;
                }
                if (rename_text::Found(part, N(32))) {
                    e->side = SIDE_BOTTOM;
                    break;
                }
                // These weaker words do not end the loop, so the text after the match can overrule
                // the text before it; the clear top and bottom words above end it at once.
                if (rename_text::Found(part, N(34)))
                    e->side = SIDE_TOP;
                else if (rename_text::Found(part, N(35)))
                    e->side = SIDE_BOTTOM;
            }
        }
        // With neither side nor number there is nothing to compare, so such entries are left to
        // the fix-up passes.
        if (e->side == SIDE_NONE && e->number == -1) continue;
        if (e->kind == 0)
            signals.push_back(e);
        else if (e->kind == 1)
            masks.push_back(e);
        else if (e->kind == 2)
            silks.push_back(e);
        else if (e->kind == 6)
            pastes.push_back(e);
    }

    int t = 0, b = 0;
    EntryList open;
    for (auto* e : signals) {
        t += e->side == SIDE_TOP;
        b += e->side == SIDE_BOTTOM;
        if (e->side == SIDE_NONE) open.push_back(e);
    }
    if (!open.empty()) {
        // Once both outer faces are known, whatever signal layer is left can only lie between
        // them.
        if (t >= 1 && b >= 1) {
            for (auto* e : open) e->side = SIDE_INNER;
        } else if (open.size() == 1) {
            open.front()->side = open.front()->name == L"art002" ? SIDE_BOTTOM : SIDE_TOP;
        } else {
            // The lowest number fills a missing top, the highest a missing bottom, and the rest
            // are inner. With no side known, 1 to 4 give top, inner, inner, bottom; if a top
            // exists already, 2, 3 and 4 give inner, inner, bottom.
            SortByNumber(open);
            for (std::size_t i = 0; i < open.size(); ++i) {
                if (t == 0 && i == 0)
                    open[i]->side = SIDE_TOP;
                else if (b == 0 && i + 1 == open.size())
                    open[i]->side = SIDE_BOTTOM;
                else
                    open[i]->side = SIDE_INNER;
            }
        }
    }
    // These kinds exist on the outer faces only, so none of their entries is made inner.
    ResolveSurfaceSides(masks);
    ResolveSurfaceSides(silks);
    ResolveSurfaceSides(pastes);
}

void LayerNameRecognizer::SignalFixUps() {
    const SideGroups g = GroupOfKind(Entries(), 0);
    if (g.inner.size() == 1) {
        LayerNameEntry* e = g.inner.front();
        // A lone inner layer with a high generic number is treated as miscellaneous: "layer_12" is
        // moved out of the signals, "layer_2" stays. The search also refreshes the number that the
        // second test reads.
        if (SearchEntry(e, 46) && e->number > 10) {
            e->kind = 9;
            e->side = SIDE_TOP;
        }
    }
    // One top and one bottom complete the outer faces, so open signals go inside, including those
    // without a number that ResolveSidesFromParts passed over.
    if (g.top.size() == 1 && g.bottom.size() == 1) {
        for (auto* e : g.none) e->side = SIDE_INNER;
        return;
    }
    if ((g.top.empty() || g.bottom.empty()) && !g.none.empty()) ReassignSides(g.none);
    // Several tops suggest a silk layer that was read as signal; "cs" fits both readings and gives
    // way here. The bottom case below does the same with "ss".
    if (g.top.size() > 1) {
        for (auto* e : g.top) {
            if (SearchEntry(e, 40)) {
                e->kind = 2;
                e->side = SIDE_TOP;
            }
        }
    }
    if (g.bottom.size() > 1) {
        for (auto* e : g.bottom) {
            if (SearchEntry(e, 41)) {
                e->kind = 2;
                e->side = SIDE_BOTTOM;
            }
        }
    }
}

void LayerNameRecognizer::SilkFixUps() {
    const SideGroups g = GroupOfKind(Entries(), 2);
    // More than two silk layers cannot all be placed on two faces, so those without a side give
    // way: names like "s3" or "si_2" become inner signals, the rest unknown. Up to two are
    // completed instead.
    if (g.top.size() + g.bottom.size() + g.none.size() > 2) {
        for (auto* e : g.none) {
            if (SearchEntry(e, 39)) {
                e->kind = 0;
                e->side = SIDE_INNER;
            } else {
                e->kind = 10;
            }
        }
    } else {
        SingleKindCompletion(g);
    }
}

void LayerNameRecognizer::MaskFixUps() {
    const SideGroups g = GroupOfKind(Entries(), 1);
    if (g.top.size() + g.bottom.size() + g.none.size() <= 2) {
        SingleKindCompletion(g);
        return;
    }
    // With a crowded side, ambiguous names are read again: "smt" moves to paste and "ts" to silk,
    // each keeping its side. Unambiguous mask names stay.
    if (g.top.size() > 1) {
        for (auto* e : g.top) {
            if (SearchEntry(e, 42))
                e->kind = 6;
            else if (SearchEntry(e, 43))
                e->kind = 2;
        }
    }
    if (g.bottom.size() > 1) {
        for (auto* e : g.bottom) {
            if (SearchEntry(e, 42))
                e->kind = 6;
            else if (SearchEntry(e, 44))
                e->kind = 2;
        }
    }
    if (!g.top.empty() && !g.bottom.empty()) {
        for (auto* e : g.none) e->kind = 10;
    }
    // Three or more masks without a side are first divided into paste and the rest, because
    // ResolveSurfaceSides gives up on more than two numbered entries and each smaller group may
    // fit.
    if (g.none.size() >= 3) {
        EntryList pastes, others;
        for (auto* e : g.none) {
            if (SearchEntry(e, 42)) {
                e->kind = 6;
                pastes.push_back(e);
            } else {
                others.push_back(e);
            }
        }
        ResolveSurfaceSides(others);
        ResolveSurfaceSides(pastes);
        // Grouped again because the split above changed kinds and sides, which the first snapshot
        // does not show.
        const SideGroups now = GroupOfKind(Entries(), 1);
        if (now.top.size() == 1 || now.bottom.size() == 1) {
            for (auto* e : now.none) {
                // Once a mask has a face, a remaining name such as "m3" is read as an inner signal
                // layer rather than another mask.
                if (SearchEntry(e, 45)) {
                    e->kind = 0;
                    e->side = SIDE_INNER;
                }
            }
        }
    }
}

void LayerNameRecognizer::PasteFixUps() {
    const SideGroups g = GroupOfKind(Entries(), 6);
    // With more than two paste layers, those without a side become unknown only if both faces are
    // taken; otherwise they stay paste without a side and keep their names.
    if (g.top.size() + g.bottom.size() + g.none.size() > 2) {
        if (!g.top.empty() && !g.bottom.empty()) {
            for (auto* e : g.none) e->kind = 10;
        }
    } else {
        SingleKindCompletion(g);
    }
}

// Writes the results to the layers. Entries of kind 9 or 10, and signal, mask, silk or paste
// entries without a side, get a type and attribute but keep their names. Inner and outline layers
// are collected first because their names depend on the whole group.
void LayerNameRecognizer::NameLayers() {
    EntryList inner, outline;
    bool namedTopOrBottom = false;
    ZrStep* step = pJob->GetWorkStep();
    auto setName = [](LayerNameEntry* e, EnumStandardLayer entry) {
        e->layer->SetName(ZrLayer::GetLayerStandard(entry).c_str());
    };
    for (auto* e : Entries()) {
        ZrLayer* layer = e->layer;
        // The kind is cast straight to LayerType, so the kind numbers must stay equal to that
        // enum's values.
        layer->SetLayerType(static_cast<LayerType>(e->kind));
        layer->SetLayerAttr(e->kind == 8 || e->kind == 9 || e->kind == 10 ? LAYER_ATTR_MISC : LAYER_ATTR_BOARD);
        switch (e->kind) {
            case 0:
                if (e->side == SIDE_TOP) {
                    setName(e, STD_TOP_LAYER);
                    namedTopOrBottom = true;
                } else if (e->side == SIDE_BOTTOM) {
                    setName(e, STD_BOT_LAYER);
                    namedTopOrBottom = true;
                } else if (e->side == SIDE_INNER) {
                    inner.push_back(e);
                }
                break;
            case 1:
                if (e->side == SIDE_TOP)
                    setName(e, STD_TOP_SOLDER);
                else if (e->side == SIDE_BOTTOM)
                    setName(e, STD_BOT_SOLDER);
                break;
            case 2:
                if (e->side == SIDE_TOP)
                    setName(e, STD_TOP_SILK);
                else if (e->side == SIDE_BOTTOM)
                    setName(e, STD_BOT_SILK);
                break;
            case 6:
                if (e->side == SIDE_TOP)
                    setName(e, STD_TOP_PASTE);
                else if (e->side == SIDE_BOTTOM)
                    setName(e, STD_BOT_PASTE);
                break;
            case 5:
                outline.push_back(e);
                break;
            case 8:
                // A name that says drill may belong to a real drill layer or to its drawing. A
                // real one gets the drill type and keeps its name; the entry itself stays kind 8
                // for validation and the log.
                if (rename_text::LooksLikeDrillLayer(step, layer, false)) {
                    layer->SetLayerType(LAYER_DRILL);
                    layer->SetLayerAttr(LAYER_ATTR_BOARD);
                } else {
                    setName(e, STD_DRL_DRAW);
                }
                break;
            default:
                break;
        }
    }

    SortByNumber(inner);
    bool consecutive = true;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        // A missing number, a gap or a repeated number clears the flag, and then the inner layers
        // keep their own names.
        if (inner[i]->number < 0 || (i > 0 && inner[i]->number - inner[i - 1]->number != 1)) consecutive = false;
    }
    if (consecutive && !inner.empty()) {
        const std::wstring prefix = ZrLayer::GetLayerStandard(STD_INNER_PREFIX);
        // The outer layer counts as 1, so inner names start at 2 whatever the original numbers
        // were: 5, 6, 7 become 2, 3, 4.
        if (namedTopOrBottom) {
            for (std::size_t i = 0; i < inner.size(); ++i) {
                inner[i]->layer->SetName((prefix + std::to_wstring(i + 2)).c_str());
            }
        } else if (inner.size() >= 2) {
            // With neither outer face named, the ends of the run take those roles: 1 to 4 become
            // top, inner 2, inner 3 and bottom. The sides are updated as well so that validation
            // and the log agree with the new names.
            for (std::size_t i = 0; i < inner.size(); ++i) {
                if (i == 0) {
                    inner[i]->side = SIDE_TOP;
                    setName(inner[i], STD_TOP_LAYER);
                } else if (i + 1 == inner.size()) {
                    inner[i]->side = SIDE_BOTTOM;
                    setName(inner[i], STD_BOT_LAYER);
                } else {
                    inner[i]->layer->SetName((prefix + std::to_wstring(i + 1)).c_str());
                }
            }
        }
    }

    SortByNumber(outline);
    const std::wstring outlineName = ZrLayer::GetLayerStandard(STD_OUTLINE);
    // The first outline gets the plain standard name and later ones a counter from 2, which keeps
    // the names distinct.
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const std::wstring name = i == 0 ? outlineName : outlineName + std::to_wstring(i + 1);
        outline[i]->layer->SetName(name.c_str());
    }
}

void LayerNameRecognizer::ValidateNames() {
    std::vector<std::pair<int, int>> kindSides;
    for (auto* e : Entries()) kindSides.emplace_back(e->kind, e->side);
    message += ValidateLayerSet(kindSides);
    for (auto* e : Entries()) {
        // This is the working name, lower case and possibly trimmed, not the layer's original one.
        if (e->kind == 10) unrecognised.push_back(e->name);
    }
}

// Builds comma-separated rows under the folder of the first Gerber file, followed by the collected
// messages and the unrecognised names. The old name stands beside the new one, so NameLayers has
// to run first.
void LayerNameRecognizer::WriteNameLog() {
    std::wstring text;
    if (!pOwner->vecGerber.empty() && pOwner->vecGerber.front()) {
        text += PathFolder(pOwner->vecGerber.front()->GetFilePath());
    }
    text += L"\n原始文件名,文件名,匹配字符,层类别,层属性\n";
    const EntryList all = Entries();
    for (const auto& group : LogGroupOrder()) {
        for (auto* e : all) {
            if (e->kind != group.first || e->side != group.second) continue;
            // Top serves as the marker of a settled entry: the tables and SignalFixUps give it to
            // miscellaneous layers, though these have no real face.
            const bool settled = !e->matched.empty() && e->side == SIDE_TOP;
            text += std::wstring(e->layer->GetOldName()) + L"," + e->layer->GetName() + L"," + e->matched + L"," +
                    KindText(e->kind, settled) + L"," + SideText(e->side) + L"\n";
        }
    }
    text += message + L"识别异常\n\n";
    for (const auto& name : unrecognised) text += L"未识别层" + name + L"\n";
    AppendRenameTestLog("custNameLog.csv", text, false);
}

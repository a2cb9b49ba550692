/*
 * Reads what CAM files declare about themselves in their attributes and turns it into layer types,
 * names, polarity and drill data. ReadFileFunction cuts the attribute value out of the text,
 * splits it at the commas and maps the fields to a FileFunction. DeclaredLayers does this for the
 * layers of a job, and ApplyFileFunctions and ApplyDrillFunctions write the results to the layers.
 * The drill pass measures spans against the number of signal layers, so the copper types must be
 * set before it runs. ValidateJobLayers goes the other way and reads kinds and sides back from the
 * layers.
 */
#include "auditcore/intake/LayerFileFunction.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "auditcore/intake/LayerNameRecognizer.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

// Whether the attribute text at `at` is introduced as an attribute: by "%"
// (an extended command), or by "#@! " inside a comment, as writers do that
// keep the attributes out of readers that do not know them.
bool IntroducedAsAttribute(std::string_view text, std::size_t at) {
    // The checks on `at` keep the look back inside the text when the name stands near its start.
    if (at >= 1 && text[at - 1] == '%') return true;
    return at >= 4 && text.substr(at - 4, 4) == "#@! ";
}

// The value of the first attribute `name` (such as "TF.FileFunction,"),
// up to the end of the command or line; empty when absent.
std::string_view AttributeValue(std::string_view text, std::string_view name) {
    // A hit that is not introduced as an attribute is passed over and the search goes on, so a
    // mention in plain comment text does not hide an attribute further down.
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        if (!IntroducedAsAttribute(text, at)) continue;
        const std::size_t begin = at + name.size();
        // In "%TF.FileFunction,Copper,L2,Inr*%" the value is "Copper,L2,Inr". The result is a view
        // into `text` and is valid only as long as the text is.
        const std::size_t end = text.find_first_of("*%\r\n", begin);
        return text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    }
    return {};
}

// Splits at each comma and keeps empty fields. Even an empty value gives one field, which lets
// ReadFunctionFields take the front without a test.
std::vector<std::string_view> Fields(std::string_view value) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = value.find(',');
        fields.push_back(value.substr(0, comma));
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return fields;
}

// Gives 0 for empty text, for any non-digit and for a number that grows too long, so 0 means no
// usable number: "12" gives 12, "12a" gives 0. Testing n before each further digit keeps it at
// 1000009 or less, well inside an int.
int PositiveNumber(std::string_view text) {
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || n > 100000) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

FileFunction::Side SideField(std::string_view field) {
    if (field == "Top") return FileFunction::kTop;
    if (field == "Bot") return FileFunction::kBottom;
    if (field == "Inr") return FileFunction::kInner;
    return FileFunction::kNoSide;
}

// Functions that name a drawing or some other layer that is not made.
bool IsDocumentFunction(std::string_view f) {
    static const char* const kDocuments[] = {"AssemblyDrawing", "FabricationDrawing", "OtherDrawing", "ArrayDrawing",
                                             "Vcutmap",         "Component",          "Other",        "Keep-out",
                                             "Glue",            "Carbonmask",         "Goldmask",     "Heatsinkmask",
                                             "Peelablemask",    "Silvermask",         "Tinmask",      "Pads"};
    return std::any_of(std::begin(kDocuments), std::end(kDocuments), [f](const char* d) { return f == d; });
}

// Sets a kind only when the fields that the function needs are there; otherwise it stays kNone and
// DeclaredLayers leaves the layer out.
void ReadFunctionFields(const std::vector<std::string_view>& fields, FileFunction& out) {
    const std::string_view f = fields.front();
    const std::string_view second = fields.size() > 1 ? fields[1] : std::string_view();
    if (f == "Copper") {
        if (second.size() < 2 || second[0] != 'L') return;
        const int index = PositiveNumber(second.substr(1));
        const FileFunction::Side side = fields.size() > 2 ? SideField(fields[2]) : FileFunction::kNoSide;
        // "Copper,L4,Bot" gives index 4 and the bottom side. Naming needs both values, so copper
        // that lacks either is not mapped.
        if (index <= 0 || side == FileFunction::kNoSide) return;
        out.kind = FileFunction::kCopper;
        out.copperIndex = index;
        out.side = side;
        return;
    }
    const FileFunction::Side side = SideField(second);
    // Mask, legend and paste are mapped only with an outer side, because SetSurfaceLayer has just
    // a top and a bottom name to give.
    const bool surface = side == FileFunction::kTop || side == FileFunction::kBottom;
    if (f == "Soldermask" && surface) {
        out.kind = FileFunction::kSolderMask;
    } else if (f == "Legend" && surface) {
        out.kind = FileFunction::kLegend;
    } else if (f == "Paste" && surface) {
        out.kind = FileFunction::kPaste;
    } else if (f == "Profile") {
        out.kind = FileFunction::kProfile;
    } else if ((f == "Plated" || f == "NonPlated") && fields.size() > 2) {
        out.kind = FileFunction::kDrill;
        out.plated = f == "Plated";
        // "Plated,1,4" gives the span 1 to 4. A field that is no number gives 0, which
        // ApplyDrillFunctions takes as no span.
        out.spanFrom = PositiveNumber(fields[1]);
        out.spanTo = PositiveNumber(fields[2]);
    } else if (f == "Drillmap") {
        out.kind = FileFunction::kDrillMap;
    } else if (IsDocumentFunction(f)) {
        out.kind = FileFunction::kDocument;
    }
    // The second field of a drill function is the start of its span, not a side.
    if (out.kind != FileFunction::kNone && out.kind != FileFunction::kDrill) out.side = side;
}

// Every layer of the job whose file declares a mapped function, in the order
// of the steps' layer lists; a layer shared by steps is listed once.
std::vector<DeclaredLayer> DeclaredLayers(ZrJob* job) {
    std::vector<DeclaredLayer> list;
    for (ZrStep* step : job->GetSteps()) {
        for (ZrLayerref* ref : step->GetAllLayerref()) {
            const FileFormat* format = ref->GetFileFormat();
            ZrLayer* layer = ref->GetLayer();
            if (!format || !layer || !format->GetBuffer() || format->GetBufferLen() <= 0) continue;
            // Only layers already listed are skipped: if the file behind one reference declares
            // nothing, a later reference to the same layer is still read.
            if (std::any_of(list.begin(), list.end(), [layer](const DeclaredLayer& d) { return d.layer == layer; }))
                continue;
            const FileFunction function =
                ReadFileFunction(format->GetBuffer(), static_cast<std::size_t>(format->GetBufferLen()));
            if (function.kind != FileFunction::kNone) list.push_back({layer, function});
        }
    }
    return list;
}

void SetKind(ZrLayer* layer, LayerType type) {
    layer->SetLayerType(type);
    const bool misc = type == LAYER_MASK || type == LAYER_OTHER || type == LAYER_OTHER2;
    layer->SetLayerAttr(misc ? LAYER_ATTR_MISC : LAYER_ATTR_BOARD);
}

void SetStandardName(ZrLayer* layer, EnumStandardLayer entry) {
    layer->SetName(ZrLayer::GetLayerStandard(entry).c_str());
}

// A side other than the top takes the bottom name, so inner and sideless functions must not be
// passed in.
void SetSurfaceLayer(const DeclaredLayer& d, LayerType type, EnumStandardLayer top, EnumStandardLayer bottom) {
    SetKind(d.layer, type);
    SetStandardName(d.layer, d.function.side == FileFunction::kTop ? top : bottom);
}

// Inner copper is numbered by rank in the order of the copper indexes, so
// the stack order follows L1 ... Ln: the first inner layer is "Inner2".
void NameInnerCopper(std::vector<DeclaredLayer> inner) {
    // Indexes 5, 2 and 3 are sorted to 2, 3, 5 and become "Inner2", "Inner3" and "Inner4". Equal
    // indexes keep the order in which they were listed.
    std::stable_sort(inner.begin(), inner.end(), [](const DeclaredLayer& a, const DeclaredLayer& b) {
        return a.function.copperIndex < b.function.copperIndex;
    });
    const std::wstring prefix = ZrLayer::GetLayerStandard(STD_INNER_PREFIX);
    for (std::size_t i = 0; i < inner.size(); ++i) inner[i].layer->SetName((prefix + std::to_wstring(i + 2)).c_str());
}

void ApplyOne(const DeclaredLayer& d, std::vector<DeclaredLayer>& inner, int& outlines) {
    switch (d.function.kind) {
        case FileFunction::kCopper:
            SetKind(d.layer, LAYER_SIGNAL);
            // The flag is never cleared here: without a negative polarity the layer keeps the one
            // it has.
            if (d.function.negative) d.layer->SetNegtive(true);
            // Inner copper waits until all layers have been seen, because its number is its rank
            // among them.
            if (d.function.side == FileFunction::kInner)
                inner.push_back(d);
            else
                SetSurfaceLayer(d, LAYER_SIGNAL, STD_TOP_LAYER, STD_BOT_LAYER);
            break;
        case FileFunction::kSolderMask: SetSurfaceLayer(d, LAYER_SOLDER_MASK, STD_TOP_SOLDER, STD_BOT_SOLDER); break;
        case FileFunction::kLegend: SetSurfaceLayer(d, LAYER_SILK_SCREEN, STD_TOP_SILK, STD_BOT_SILK); break;
        case FileFunction::kPaste: SetSurfaceLayer(d, LAYER_SOLDER_PASTE, STD_TOP_PASTE, STD_BOT_PASTE); break;
        case FileFunction::kProfile: {
            SetKind(d.layer, LAYER_ROUT);
            const std::wstring name = ZrLayer::GetLayerStandard(STD_OUTLINE);
            // The first profile takes the plain outline name, the second the name with 2 appended,
            // the third with 3, which keeps the names distinct.
            d.layer->SetName((outlines == 0 ? name : name + std::to_wstring(outlines + 1)).c_str());
            ++outlines;
            break;
        }
        case FileFunction::kDrill:
            // Drill layers keep the drill naming; a Gerber drill file becomes one.
            if (d.layer->GetLayerType() != LAYER_DRILL && d.layer->GetLayerType() != LAYER_ROUTING)
                SetKind(d.layer, LAYER_DRILL);
            break;
        case FileFunction::kDrillMap:
            SetKind(d.layer, LAYER_MASK);
            SetStandardName(d.layer, STD_DRL_DRAW);
            break;
        case FileFunction::kDocument:
            SetKind(d.layer, LAYER_OTHER);
            d.layer->SetName(d.layer->GetOldName());
            break;
        case FileFunction::kNone: break;
    }
}

void SetDrillAttribute(ZrLayer* layer, int value) {
    Attribute* attribute = layer->GetObjectAttribute();
    if (!attribute) {
        attribute = Attribute::Create();
        layer->SetObjectAttribute(attribute);
    }
    attribute->SetValue("int_DrillLayer_Attri", _variant_t::FromInt(value));
}

int SignalLayerCount(ZrJob* job) {
    int count = 0;
    for (ZrLayer* layer : job->GetLayers()) count += layer->GetLayerType() == LAYER_SIGNAL ? 1 : 0;
    return count;
}

// Recovers the side from the names that SetStandardName and NameInnerCopper give. Outer names must
// match in full, inner ones by their prefix, since a number follows it. Other names, such as the
// outline's, have no side.
int StandardSide(const std::wstring& name) {
    auto is = [&name](EnumStandardLayer a, EnumStandardLayer b) {
        return name == ZrLayer::GetLayerStandard(a) || name == ZrLayer::GetLayerStandard(b);
    };
    if (is(STD_TOP_LAYER, STD_TOP_SOLDER) || is(STD_TOP_SILK, STD_TOP_PASTE)) return SIDE_TOP;
    if (is(STD_BOT_LAYER, STD_BOT_SOLDER) || is(STD_BOT_SILK, STD_BOT_PASTE)) return SIDE_BOTTOM;
    const std::wstring inner = ZrLayer::GetLayerStandard(STD_INNER_PREFIX);
    if (name.compare(0, inner.size(), inner) == 0) return SIDE_INNER;
    return SIDE_NONE;
}

}  // namespace

// An absent or unmapped function gives the default result, and then the polarity is not looked up.
// The result holds no views, so the text need not outlive the call.
FileFunction ReadFileFunction(const char* text, std::size_t length) {
    FileFunction out;
    if (!text || length == 0) return out;
    // The buffer of an imported file carries a terminating zero.
    const std::string_view all(text, strnlen(text, length));
    const std::string_view function = AttributeValue(all, "TF.FileFunction,");
    if (function.empty()) return out;
    ReadFunctionFields(Fields(function), out);
    if (out.kind != FileFunction::kNone) out.negative = AttributeValue(all, "TF.FilePolarity,") == "Negative";
    return out;
}

// The outline count and the inner list last for one call, so the layers of a job have to come in
// one list; split over two calls, the numbering would start again and names would repeat.
void ApplyDeclaredFunctions(const std::vector<DeclaredLayer>& declared) {
    std::vector<DeclaredLayer> inner;
    int outlines = 0;
    for (const DeclaredLayer& d : declared) ApplyOne(d, inner, outlines);
    NameInnerCopper(inner);
}

bool ApplyFileFunctions(ZrJob* job) {
    if (!job) return false;
    const std::vector<DeclaredLayer> declared = DeclaredLayers(job);
    ApplyDeclaredFunctions(declared);
    // True means that a mapped declaration was found, even if it changed nothing, as for a drill
    // file whose layer already is a drill layer.
    return !declared.empty();
}

bool ApplyDrillFunctions(ZrJob* job) {
    if (!job) return false;
    bool any = false;
    const int stack = SignalLayerCount(job);
    for (const DeclaredLayer& d : DeclaredLayers(job)) {
        // A layer with a drill function may be of the routing type, which ApplyOne keeps; it gets
        // neither plating nor span here.
        if (d.function.kind != FileFunction::kDrill || d.layer->GetLayerType() != LAYER_DRILL) continue;
        any = true;
        SetDrillAttribute(d.layer, d.function.plated ? 0 : 1);
        const int from = d.function.spanFrom, to = d.function.spanTo;
        // With 4 signal layers, 1-2 and 2-3 are partial spans and rename the layer, 1-4 goes
        // through the whole stack and keeps the name, and 2-6, 3-3 or a missing end is ignored.
        if (from > 0 && from < to && to <= stack && !(from == 1 && to == stack)) {
            d.layer->SetName((L"drl" + std::to_wstring(from) + L"-" + std::to_wstring(to)).c_str());
            d.layer->SetStartPos(from);
            d.layer->SetEndPos(to);
        }
    }
    return any;
}

std::wstring ValidateJobLayers(ZrJob* job) {
    std::vector<std::pair<int, int>> kindSides;
    // Without a job the validation still runs, on an empty set.
    if (!job) return ValidateLayerSet(kindSides);
    for (ZrLayer* layer : job->GetLayers()) {
        const LayerType type = layer->GetLayerType();
        if (type == LAYER_DRILL || type == LAYER_ROUTING) continue;
        kindSides.emplace_back(static_cast<int>(type), StandardSide(layer->GetName()));
    }
    return ValidateLayerSet(kindSides);
}

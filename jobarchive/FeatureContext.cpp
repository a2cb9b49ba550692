/*
 * Turns a symbol name met in a features file into a symbol on the layer in step being filled.
 * ParseSymbol tries the standard names first, then the user symbols the job already holds, then
 * the user symbol's own features file. That file is parsed through a nested FeatureContext, so its
 * symbol records come back into ParseSymbol and the reading recurses.
 */
#include "jobarchive/FeatureContext.h"

#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "jobarchive/FeatrueParser.h"
#include "jobarchive/OdbSymbolNames.h"
#include "jobarchive/Parser.h"

#include "boardkit/model/ZrSymbolUser.h"

namespace {

// The symbol drawn from a user symbol's layer in step.
ZrSymbol* MakeUserSymbol(ZrLayerref* drawing) {
    ZrSymbolUser* symbol = ZrSymbolUser::Create();
    symbol->SetLayer(drawing);
    return symbol;
}

}  // namespace

const std::string& FeatureContext::GetAttributeName(int number) { return attributeNames[number]; }

std::string FeatureContext::SymbolPrefix(const std::string& name) { return OdbSymbolPrefix(name); }

bool FeatureContext::ParseSymbol(int number, const std::string& name, int symbolUnitCode) {
    if (!layerref) return true;
    ZrSymbol* symbol = MakeStandardSymbol(name, symbolUnitCode);
    if (!symbol) {
        ZrLayerref* drawing = job ? job->GetSymbolUser(name) : nullptr;
        if (!drawing) drawing = ReadUserSymbol(name);
        if (drawing) symbol = MakeUserSymbol(drawing);
    }
    if (!symbol) return true;
    symbol->SetSymbolIndex(number);
    symbol->SetName(ZrStringToWString(name).c_str());
    layerref->AppendSymbol(symbol);
    return true;
}

ZrLayerref* FeatureContext::ReadUserSymbol(const std::string& name) {
    // The name becomes a folder name below the job: nothing that could lead
    // elsewhere is used.
    if (!job || !IsSafeSymbolFolderName(name)) return nullptr;
    if (!m_reading) m_reading = std::make_shared<std::set<std::string>>();
    // The set catches cycles: while A reads B and B names A, the set holds both, so the inner A
    // gives null. The depth limit bounds long chains without a cycle.
    if (m_depth >= kMaxUserSymbolDepth || m_reading->count(name)) return nullptr;

    ZrLayer* layer = ZrLayer::Create();
    layer->SetColor(ZrColor::GetFreeColor());
    layer->SetNegtive(false);
    const std::wstring wide = ZrStringToWString(name);
    layer->SetName(wide.c_str());
    layer->SetOldName(wide.c_str());
    ZrLayerref* drawing = ZrLayerref::Create();
    drawing->SetLayer(layer);

    // The nested context starts with empty attribute tables, so numbers defined in the symbol's
    // file do not mix with those of the outer file.
    FeatureContext nested;
    nested.layerref = drawing;
    nested.job = job;
    nested.unitCode = unitCode;
    nested.jobFolder = jobFolder;
    nested.m_reading = m_reading;
    nested.m_depth = m_depth + 1;

    const std::wstring symbols = JoinOdbPath(jobFolder, L"symbols");
    FeatrueParser parser(JoinOdbPath(symbols, ResolveOdbFolderName(symbols, wide) + L"/features"));
    parser.SetCompressedFirst(true);
    parser.SetJob(job);
    int units = unitCode;
    parser.SetUnits(units);
    m_reading->insert(name);
    const bool read = parser.Parse(nested);
    // Erased on failure too, so a later reference tries the file again instead of looking like a
    // cycle.
    m_reading->erase(name);
    if (!read) {
        drawing->Release();
        layer->Release();
        return nullptr;
    }
    // Stored after a complete read, so a lookup by name does not find a half-filled drawing.
    job->AppendSymbolUser(name, drawing);
    return drawing;
}

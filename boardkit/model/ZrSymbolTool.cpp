/*
 * Takes the palette colour in Create, not in the constructor, so the inherited Clone, which builds
 * a plain circle, uses up no colour.
 */
#include "boardkit/model/ZrSymbolTool.h"

#include "boardkit/model/ZrColor.h"

ZrSymbolTool* ZrSymbolTool::Create() {
    ZrSymbolTool* tool = new ZrSymbolTool();
    tool->m_nColor = ZrColor::GetFreeColor();
    return tool;
}

std::wstring ZrSymbolTool::FormatStr(ZRUnitType) {
    return GetName();
}

std::wstring ZrSymbolTool::getSizeStr(ZRUnitType) {
    return std::wstring();
}

std::wstring ZrSymbolTool::GetODBName(ZRUnitType) {
    return GetName();
}

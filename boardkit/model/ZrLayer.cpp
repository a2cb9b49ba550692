#include "boardkit/model/ZrLayer.h"

#include <array>

namespace {

// The standard names, built when the library is loaded with their defaults.
// The workspace overwrites entries from its settings at start-up, on the main
// thread, before any reader runs.
std::array<std::wstring, STD_LAYER_COUNT>& StandardNames() {
    static std::array<std::wstring, STD_LAYER_COUNT> names = {
        L"Top Layer", L"Inner",     L"Inner",     L"Bot Layer", L"Top Solder", L"Bot Solder", L"Top Silk",
        L"Bot Silk",  L"Top Paste", L"Bot Paste", L"GPT",       L"GPB",        L"Outline",    L"Mechanical",
        L"Drl",       L"Slot",      L"Mill",      L"SqDrl",     L"Drl Draw",
    };
    return names;
}

// Builds the table at load time rather than on first use.
const bool g_standardNamesBuilt = (StandardNames(), true);

bool InTable(EnumStandardLayer index) {
    return index >= 0 && index < STD_LAYER_COUNT;
}

}  // namespace

ZrLayer* ZrLayer::Create() {
    return new ZrLayer();
}

void ZrLayer::SetLayerType(LayerType type) {
    m_type = type;
    m_attr = (type == LAYER_MASK || type == LAYER_OTHER || type == LAYER_OTHER2) ? LAYER_ATTR_MISC : LAYER_ATTR_BOARD;
}

std::wstring ZrLayer::GetLayerStandard(EnumStandardLayer index) {
    if (!InTable(index)) return std::wstring();
    return StandardNames()[index];
}

void ZrLayer::SetLayerStandard(EnumStandardLayer index, std::wstring name) {
    if (!InTable(index)) return;
    StandardNames()[index] = std::move(name);
}

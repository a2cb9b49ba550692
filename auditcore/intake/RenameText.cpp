/*
 * Folds case, compiles and searches patterns, reads numbers and judges whether a layer looks like
 * drilling, with no state shared between the functions. Compile does not make patterns ignore
 * case, so a caller who wants that folds the text with Lower before Found and writes the patterns
 * in lower case.
 */
#include "auditcore/intake/RenameText.h"

#include <climits>
#include <locale>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"

namespace rename_text {

wchar_t FoldLower(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
    // Latin-1 capitals lie 32 below their small letters, as 0xC4 and 0xE4 do. 0xD7 is the
    // multiplication sign and 0xF7 the division sign, so that pair is left alone.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 32);
    return c;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = FoldLower(c);
    return text;
}

std::vector<std::wregex> Compile(std::initializer_list<const wchar_t*> patterns) {
    std::vector<std::wregex> out;
    out.reserve(patterns.size());
    for (const wchar_t* p : patterns) {
        std::wregex re;
        // The locale has to be set before assign, because imbue discards a pattern that is already
        // compiled.
        re.imbue(std::locale::classic());
        re.assign(p, std::regex::ECMAScript);
        out.push_back(std::move(re));
    }
    return out;
}

bool Found(const std::wstring& text, const std::wregex& pattern) {
    return std::regex_search(text, pattern);
}

int FirstNumber(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && !(text[i] >= L'0' && text[i] <= L'9')) ++i;
    if (i == text.size()) return -1;
    long long n = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        n = n * 10 + (text[i] - L'0');
        // Clamping after each digit keeps n * 10 + 9 far inside long long, however long the run
        // is.
        if (n > INT_MAX) n = INT_MAX;
    }
    return static_cast<int>(n);
}

bool LooksLikeDrillLayer(ZrStep* step, ZrLayer* layer, bool atLeastOne) {
    if (!step || !layer) return false;
    ZrLayerref* ref = step->GetLayerrefByLayer(layer);
    if (!ref) return false;
    std::size_t total = 0, circles = 0;
    for (ZrEntity* e : ref->GetAllEntity()) {
        ++total;
        if (e->GetEntityType() != ENTITY_FLASH) continue;
        ZrSymbol* symbol = e->GetSymbol();
        if (symbol && symbol->GetSymbolType() == SYMBOL_CIRCLE) ++circles;
    }
    if (atLeastOne && circles == 0) return false;
    // The comparison is strict: 4 circles of 5 entities fail, 5 of 6 pass, and an empty layer
    // fails as 0 > 0.
    return static_cast<double>(circles) > 0.8 * static_cast<double>(total);
}

}  // namespace rename_text

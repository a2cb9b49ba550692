#pragma once

#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

class ZrLayer;
class ZrStep;

// Text helpers shared by the layer recognisers. Letter case is folded over
// ASCII and Latin-1 only, so results never depend on the process locale.
namespace rename_text {

wchar_t FoldLower(wchar_t c);
std::wstring Lower(std::wstring text);

// Patterns compiled in ECMAScript grammar under the classic locale.
std::vector<std::wregex> Compile(std::initializer_list<const wchar_t*> patterns);

// Whether the pattern occurs anywhere in the text.
bool Found(const std::wstring& text, const std::wregex& pattern);

// The value of the first run of decimal digits; -1 without digits. Long runs
// saturate instead of overflowing.
int FirstNumber(const std::wstring& text);

// Whether the layer's layer in the work step holds more than 80 % circle
// flashes; with atLeastOne a layer needs at least one such flash. A layer
// without layer in step is not drill-like.
bool LooksLikeDrillLayer(ZrStep* step, ZrLayer* layer, bool atLeastOne);

}  // namespace rename_text

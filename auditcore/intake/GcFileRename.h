#pragma once

#include <string>

class ZrJob;
class ZrLayer;

// Renames every layer of an order-flow job to the lower-cased extension of
// its name and sets its kind from that extension.
class GcFileRename {
public:
    void StartRename();

    ZrJob* pJob = nullptr;

private:
    void AnalyzeSuffix();
    void LayerRecognition(ZrLayer* layer, const std::wstring& suffix);
};

#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

class ZrJob;
class ZrLayerref;

// What one features file is read into: the layer in step that receives its
// symbols and features, the job, the job's unit code and folder, and the
// attribute tables its "@" and "&" records fill. One context per file; the
// caller owns it.
class FeatureContext {
public:
    FeatureContext() = default;

    std::map<int, std::string> attributeNames;
    std::map<int, std::string> attributeTexts;
    ZrLayerref* layerref = nullptr;
    ZrJob* job = nullptr;
    // The job's unit code; user-symbol files start in it.
    int unitCode = 1;
    std::wstring jobFolder;

    // The attribute name recorded under the number; an empty name, recorded
    // from then on, when there is none.
    const std::string& GetAttributeName(int number);

    // Makes the symbol the name describes, numbered by the symbol number and
    // named by the name, and appends it to the layer in step: a standard
    // symbol by its name (lengths in the unit code, 0 mil or 3 micron), or a
    // user symbol read once per job from "symbols/<name>/features" below the
    // job folder. A user symbol that cannot be read, whose name is no safe
    // folder name, or that refers to itself (directly or through others)
    // appends nothing, so its number stays undefined. Always true.
    bool ParseSymbol(int number, const std::string& name, int unitCode);

    static std::string SymbolPrefix(const std::string& name);

    // User symbols nested deeper than this are refused.
    static constexpr int kMaxUserSymbolDepth = 16;

private:
    // Reads the user symbol's file into a new layer in step stored in the
    // job; null when it cannot be read or the name is refused.
    ZrLayerref* ReadUserSymbol(const std::string& name);

    // The names of the user symbols being read, shared by the contexts of
    // nested user-symbol files.
    std::shared_ptr<std::set<std::string>> m_reading;
    int m_depth = 0;
};

#pragma once

#include <string>
#include <vector>

// Reader of a layer-extension report: the extension code and layer name of
// every listed layer, in report order. A step owns the reader it holds.
class ExtrepParse {
public:
    // A new reader with both lists empty.
    static ExtrepParse* Create();
    virtual ~ExtrepParse();
    // Destroys the reader.
    virtual void Release();

    ExtrepParse(const ExtrepParse&) = delete;
    ExtrepParse& operator=(const ExtrepParse&) = delete;

    const std::vector<std::string>& GetExtensions() const { return m_extensions; }
    const std::vector<std::string>& GetLayerNames() const { return m_layerNames; }
    // Appends one listed layer: its extension code and its layer name.
    void AppendEntry(const std::string& extension, const std::string& layerName) {
        m_extensions.push_back(extension);
        m_layerNames.push_back(layerName);
    }

protected:
    ExtrepParse() = default;

private:
    std::vector<std::string> m_extensions;
    std::vector<std::string> m_layerNames;
};

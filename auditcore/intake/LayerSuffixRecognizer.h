#pragma once

#include <map>
#include <string>
#include <vector>

class FileFormat;
class ZrJob;
class ZrLayer;

// What the suffix recogniser knows of one file extension.
struct LayerSuffixEntry {
    ZrLayer* layer = nullptr;
    std::wstring suffix;
    int number = -1;
    // An inner plane: named with the plane prefix and made negative.
    bool plane = false;
    int kind = 10;
    int side = 0;
};

// Recognises kind and side of a job's layers from the extensions of their
// file names, for sets whose names differ only by extension. Drill and
// routing layers are left alone. The message is empty when the set was
// recognised, else it holds one line per problem.
class LayerSuffixRecognizer {
public:
    LayerSuffixRecognizer() = default;
    ~LayerSuffixRecognizer();
    LayerSuffixRecognizer(const LayerSuffixRecognizer&) = delete;
    LayerSuffixRecognizer& operator=(const LayerSuffixRecognizer&) = delete;

    void Recognize();

    // Used only for the folder line of the test log.
    std::vector<FileFormat*> vecGerber;
    ZrJob* pJob = nullptr;
    std::wstring message;
    std::vector<std::wstring> unrecognised;
    std::map<std::wstring, LayerSuffixEntry*> suffixMap;

private:
    void Classify(LayerSuffixEntry* e);
    void ResolveSides();
    void TwinSurfaces();
    void NameLayers();
    void WriteLog();
    std::vector<LayerSuffixEntry*> Entries() const;

    bool m_log = false;
};

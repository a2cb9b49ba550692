#pragma once

#include <string>

// Tells which design tool wrote a native PCB design file, from its
// extension and, where that does not settle it, from signatures in its first
// or last bytes. Answers: "Protel", "AD", "PADS", "PCAD", "UnknownPCB", "CAM",
// "Job", "asc", "Eagle", "Allegro", "cad", "Orcad", "KiCad".
class ZrDesignFileDetector {
public:
    // The path is UTF-8 text.
    explicit ZrDesignFileDetector(std::string path);

    // True when a tool was decided (tool() holds it); false otherwise, with
    // an empty tool: no such file (or a folder), an unknown extension, or no
    // signature where the extension leaves it to the contents.
    bool Detect();
    const std::string& tool() const { return m_tool; }

private:
    std::string m_path;
    std::string m_tool;
};

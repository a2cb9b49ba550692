#pragma once

#include <map>
#include <string>
#include <vector>

#include "geometry/AcGePoint2d.h"
#include "jobarchive/Parser.h"

class ZrRepeat;
class ZrStep;

// The text before the first ";" split at single blanks; two blanks in a row
// give an empty field.
void SplitRecordFields(const std::string& text, std::vector<std::string>& fields);

// Reads a step's "profile" file into the step's profile: straight edges
// (ZrGeoSeg) and arc edges (ZrGeoArc) in millimetres, in file order. Each
// contour stays its own chain: an OB record starts a new chain where the
// previous one ended, so an island and its holes are not bridged.
class ProfileParser : public Parser {
public:
    explicit ProfileParser(std::wstring path) : Parser(std::move(path)) {}

    int m_nUnits = 1;

    // False when the file cannot be opened (the step is left as it was).
    bool Parse(ZrStep*& step);
    // The number of contours (OB records) the last Parse read.
    int GetContourCount() const { return m_nContours; }

private:
    void ParseUnits(const std::string& line);
    void ParseSurface(const std::string& line);
    void ParseStart(const std::string& line);
    void ParseContour(const std::string& line);
    double Factor() const { return UnitFactor(m_nUnits); }

    ZrStep** m_ppStep = nullptr;
    bool m_bInSurface = false;
    bool m_bPositive = true;
    bool m_bInContour = false;
    int m_nContours = 0;
    AcGePoint2d m_current;
    AcGePoint2d m_next;
};

// What one step header holds: its closed STEP-REPEAT blocks and its keys
// outside blocks, and the step that receives them.
struct StephdrData {
    std::vector<std::map<std::string, std::string>> blocks;
    std::map<std::string, std::string> keys;
    ZrStep* step = nullptr;
    int unitCode = 1;
    ZrRepeat* current = nullptr;

    // One repeat per block that has X (position, offsets, counts, angle as a
    // real, name, Y-mirror for MIRROR=YES), appended to the step, whose pcs
    // flag is then cleared; the datum from X_DATUM/Y_DATUM when X_DATUM is
    // present.
    void ApplyToStep();
};

// Reads a step's "stephdr" file into a StephdrData and applies it to the
// data's step.
class StephdrParser : public Parser {
public:
    explicit StephdrParser(std::wstring path) : Parser(std::move(path)) {}

    int m_nUnits = 1;

    // False when the file cannot be opened (the step is left as it was).
    bool Parse(StephdrData& data);

private:
    StephdrData* m_pData = nullptr;
    std::map<std::string, std::string> m_block;
};

#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "boardkit/camio/ReadLimits.h"

class FileFormat;
class ZrEntity;
class ZrLayerref;
class ZrSymbol;

// Reads one Excellon drill or rout file into one layer ref: every hole
// becomes a pad with the round symbol of its tool, every G85 slot a line, and
// every rout a chain of lines and arcs sharing a rout record (or, in rout-path
// mode, one ZrRouting). Lengths stored are millimetres. Holes and slots of
// tools that the header declares non-plated carry drill attribute 1.
//
// The number format comes from the file's FileFormat only; the reader never
// takes it from the file's header, so a layer read again with a guessed or
// user-set format keeps that format. Whoever makes the FileFormat first
// (the import driver) applies the header with SeedFormatFromHeader. The
// reader changes the format's unit (M71/M72) and absolute flag (G90/G91) as
// the body asks.
class ExcellonParse {
public:
    // Key of the rout record id on the pieces of a rout path.
    static constexpr const char* kRoutKey = "ptr_entity_routing";
    // Name of the placeholder symbol of a tool used without definition.
    static constexpr const wchar_t* kNoToolName = L"没有光圈";
    static constexpr double kNoToolRadius = 0.0127;

    ExcellonParse(FileFormat* format, ZrLayerref* layerref);
    // Releases the pattern copies and any rout that was never finished.
    ~ExcellonParse();

    ExcellonParse(const ExcellonParse&) = delete;
    ExcellonParse& operator=(const ExcellonParse&) = delete;

    // Reads the format's text when the file kind is Excellon.
    void ImportExcellon();

    bool IsRout() const { return m_bRout; }
    void SetRout(bool rout) { m_bRout = rout; }

    // Applies the unit, zero convention and digit counts that the header
    // declares to the format. False when it declares none of them.
    static bool SeedFormatFromHeader(const char* text, FileFormat* format);

private:
    void Parse(char* text);
    void ParseLine(const char* line);
    void ParseCoords(const char*& cursor);
    void ParseGCode(const char*& cursor);
    void ParseMCode(const char* cursor);
    void ParseTool(const char* cursor);
    void ParseAllegroTool(const char* line);
    void ParsePlatingComment(const char* line);
    // Marks a hole or slot of a tool that the header declares non-plated.
    void MarkPlating(ZrEntity* hole) const;
    double ReadNumber(const char*& cursor) const;
    ZrSymbol* ToolSymbol(int tool);
    void AddFlash();
    void ParseSpecialCode();
    void AppendPiece(ZrEntity* piece);
    void AddRouting();
    void RepeatPattern(double dx, double dy);
    void ClearPattern();
    // Takes n features from the file's budget; past the bound it stops the
    // file (see ReadLimits.h) and answers false.
    bool AllowFeatures(long long n);
    void Stop(const std::string& reason);

    FileFormat* m_pFormat;
    ZrLayerref* m_pLayerref;
    ZrSymbol* m_pSymbol = nullptr;
    double m_prevX = 0.0, m_prevY = 0.0;
    double m_curX = 0.0, m_curY = 0.0;
    double m_i = 0.0, m_j = 0.0;
    double m_a = 0.0;
    double m_repeatX = 0.0, m_repeatY = 0.0;
    std::int32_t m_mode = 0;
    bool m_bBodyStarted = false;
    bool m_bCoord = false;
    std::int32_t m_tool = 0;
    std::int32_t m_toolSuffix = 0;
    double m_feed = 0.0, m_speed = 0.0;
    bool m_bRepeat = false;
    std::int32_t m_repeatCount = 0;
    bool m_bRecording = false;
    std::vector<ZrEntity*> m_pattern;
    std::int32_t m_compensate = 0;
    std::vector<ZrEntity*> m_pending;
    bool m_bToolDown = false;
    bool m_bRout = false;
    // Tools declared non-plated by the header (";TYPE=NON_PLATED" before
    // their definitions, or "NON_PLATED" on an Allegro tool line); their
    // holes get drill attribute 1.
    std::set<int> m_nonPlatedTools;
    bool m_bNonPlatedSection = false;
    std::int32_t m_nextRoutId = 1;
    FeatureBudget m_budget;
    long long m_maxRepeat = GetReadLimits().maxRepeatCopies;
    bool m_bStopped = false;
    // The working copy and the start of the line being read in it.
    const char* m_text = nullptr;
    const char* m_lineStart = nullptr;
    // The text after the line being read; null at the last line.
    const char* m_nextLine = nullptr;
};

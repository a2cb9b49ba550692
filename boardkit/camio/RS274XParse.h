#pragma once

#include <map>
#include <string>
#include <vector>

#include "boardkit/camio/ReadLimits.h"
#include "boardkit/model/ObjectBlocks.h"
#include "boardkit/model/ZrSymbol.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/AcGePoint2d.h"

class FileFormat;
class ZrEntity;
class ZrGeoLoop;
class ZrLayerref;
class ZrSurface;
class ZrSymbol;

// What made a Gerber layer negative, recorded on the layer ref under
// RS274XParse::kNegativeMarkerKey.
enum GerberNegativeMarker : int {
    GERBER_NEGATIVE_NONE = 0,
    GERBER_NEGATIVE_COMMENT = 1,  // the comment "G04 Mode: Negative"
    GERBER_NEGATIVE_THD = 2,      // the first flash of a custom aperture named "...THD..."
    GERBER_NEGATIVE_IMAGE = 3,    // the image polarity block IPNEG
};

// Reads the text of one RS-274X (or RS-274D with its aperture list) file into
// one layer ref: flashes, lines, arcs and regions drawn with the apertures the
// file defines, under its number format, units, image transform, level
// polarity and step-and-repeat blocks. Lengths stored are millimetres.
//
// A reader serves one file: construct it on the file's format and the layer
// ref, run ImprotRs274x, read GetLayerPolarity, destroy it; the caller then
// updates the layer ref. The format's unit, zero omission, absolute flag and
// digit counts are changed by the file's own blocks.
class RS274XParse {
public:
    using CmdHandler = void (*)(RS274XParse* reader, const char* text);

    // Attribute key on the layer ref: which GerberNegativeMarker fired.
    static constexpr const char* kNegativeMarkerKey = "gerber_negative_marker";

    RS274XParse(FileFormat* format, ZrLayerref* layerref);
    ~RS274XParse();

    // The reader holds the macro being collected as a pointer into its own
    // macro table, and a region under construction: copies would share both.
    RS274XParse(const RS274XParse&) = delete;
    RS274XParse& operator=(const RS274XParse&) = delete;

    // Reads the format's buffer when the file kind is RS-274X or RS-274D.
    void ImprotRs274x();
    // A working copy of the format's text without blanks, every "*" turned
    // into a line feed and a line feed put before every "%" that does not
    // start a block already. Freed by the caller with free().
    char* PreTreatment();
    // Splits the working text into data blocks and interprets them.
    void Parse(char* text);
    // Interprets one data block (a block may chain several codes).
    void ParseLine(const char* block);
    void ParseDoubleStringCmd(const char*& cursor);
    void ParseCoord(const char*& cursor);
    void ParseGCode(const char* block);
    void HandleGCode(int code);
    void ParseDCode(const char* block);
    void HandleDCode(int code);
    void ParseMCode(const char* block);
    void ParseCode(const char* block);
    // Makes the step-and-repeat copies of an entity already on the layer,
    // up to `copies` places of the grid in all (the entity is the first),
    // column by column.
    void TreatSrEntity(ZrEntity* entity, long long copies);

    // False once the file marked the layer negative.
    bool GetLayerPolarity() const { return m_bLayerPolarity; }
    GerberNegativeMarker GetNegativeMarker() const { return m_negativeMarker; }

    // The two negative-layer heuristics; both on by default.
    void SetThdNegativeMarker(bool on) { m_bThdMarker = on; }
    void SetCommentNegativeMarker(bool on) { m_bCommentMarker = on; }

    FileFormat* GetFileFormat() const { return m_pFormat; }
    ZrLayerref* GetLayerref() const { return m_pLayerref; }
    // Stored aperture macro bodies by name, one text per data block.
    const std::map<std::string, std::vector<std::string>>& GetMacros() const { return m_macros; }

    // Parameter block handlers, each given the text after the two letters.
    static void ASCmdFunction(RS274XParse* reader, const char* text);
    static void FSCmdFunction(RS274XParse* reader, const char* text);
    static void MICmdFunction(RS274XParse* reader, const char* text);
    static void MOCmdFunction(RS274XParse* reader, const char* text);
    static void OFCmdFunction(RS274XParse* reader, const char* text);
    static void IOCmdFunction(RS274XParse* reader, const char* text);
    static void SFCmdFunction(RS274XParse* reader, const char* text);
    static void IPCmdFunction(RS274XParse* reader, const char* text);
    static void IRCmdFunction(RS274XParse* reader, const char* text);
    static void ADCmdFunction(RS274XParse* reader, const char* text);
    static void AMCmdFunction(RS274XParse* reader, const char* text);
    static void LNCmdFunction(RS274XParse* reader, const char* text);
    static void LPCmdFunction(RS274XParse* reader, const char* text);
    static void SRCmdFunction(RS274XParse* reader, const char* text);
    static void IJCmdFunction(RS274XParse* reader, const char* text);
    static void KOCmdFunction(RS274XParse* reader, const char* text);
    static void OtherCmdFunction(RS274XParse* reader, const char* text);

private:
    // One step of a block: interprets the code at the cursor and leaves the
    // cursor after it, so chained codes run in a loop, not by recursion.
    void ParseStep(const char*& cursor);
    void HandleGCodeAt(const char*& cursor);
    void HandleDCodeAt(const char*& cursor);
    void HandleComment(const char* block);
    void MarkNegative(GerberNegativeMarker marker);
    // Appends an entity made by a draw, flash or region: level polarity,
    // transform and step-and-repeat copies.
    void PlaceEntity(ZrEntity* entity);
    void AppendRegionVertex(const AcGePoint2d& at);
    void CloseRegionContour();
    void ReleaseRegion();
    void Flash();
    void Move();
    void Draw();
    double UnitScale() const;
    // Macro apertures of the same macro and numbers share one making of the
    // symbol (the union of many primitives is costly): a copy of the symbol
    // made before for the definition text, or null.
    ZrSymbol* MacroSymbolCopy(const char* text, ZRUnitType unit);
    void RememberMacroSymbol(const char* text, ZRUnitType unit, ZrSymbol* symbol);
    void ForgetMacroSymbols();
    // Ends the reading of the file at the current block (see ReadLimits.h).
    void Stop(const std::string& reason);

    FileFormat* m_pFormat;
    ZrLayerref* m_pLayerref;
    int m_nInterpolation = 1;
    AcGePoint2d m_prev;
    AcGePoint2d m_cur;
    double m_i = 0.0;
    double m_j = 0.0;
    bool m_bLayerPolarity = true;
    bool m_bLevelPolarity = true;
    ZrSymbol* m_pAperture = nullptr;
    bool m_bInMacro = false;
    int m_nModalD = 2;
    bool m_bMultiQuadrant = false;
    bool m_bRegion = false;
    ZrSurface* m_pRegionSurface = nullptr;
    ZrGeoLoop* m_pRegionLoop = nullptr;
    AcGePoint2d m_loopStart;
    AcGeMatrix2d m_transform;
    bool m_bStepRepeat = false;
    // Where the copies of step-and-repeat blocks are made: a block of a
    // million copies is a few thousand allocations rather than a million.
    ObjectBlocks m_copyRoom;
    int m_nRepeatX = 1;
    int m_nRepeatY = 1;
    double m_stepI = 0.0;
    double m_stepJ = 0.0;
    std::map<std::string, std::vector<std::string>> m_macros;
    std::vector<std::string>* m_pCurrentMacro = nullptr;
    std::map<std::string, CmdHandler> m_commands;
    bool m_bThdMarker = true;
    bool m_bCommentMarker = true;
    GerberNegativeMarker m_negativeMarker = GERBER_NEGATIVE_NONE;
    // Twins of the macro symbols made so far, by MacroKey; owned.
    std::map<std::string, ZrSymbol*> m_macroSymbols;
    FeatureBudget m_budget;
    long long m_maxRepeat = GetReadLimits().maxRepeatCopies;
    bool m_bStopped = false;
    // The source line where each block of the working copy ends.
    std::vector<int> m_blockLines;
    int m_lastLine = 1;
    std::size_t m_blockIndex = 0;
};

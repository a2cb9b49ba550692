#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/AcGePoint2d.h"
#include "jobarchive/Parser.h"

class FeatureContext;
class ZrEntity;
class ZrGeoLoop;
class ZrJob;
class ZrSurface;
class ZrSymbol;

// A record the features reader left out, and why.
struct FeatureWarning {
    std::size_t line = 0;
    // The first character of the record's line ('O' for contour lines).
    char record = 0;
    std::string reason;
};

// Reads one ODB++ features file (a layer's in a step, or a user symbol's)
// into the context's layer in step: "$" records become its symbols, L, P and
// A records lines, pads and arcs, S records surfaces with their island and
// hole contours, T records stroke texts; lengths come out in millimetres.
// A file "<path>.Z" stands in for a missing plain file and is expanded in
// memory.
//
// A record that cannot be used (too few fields, a symbol number the file did
// not define, an odd symbol record, a text without its quotes or font, a
// hole that fits no island) is left out and counted as a warning; the rest
// of the file is still read. Entities are appended without rebuilding the
// layer's index: the caller calls Update once afterwards.
class FeatrueParser : public Parser {
public:
    explicit FeatrueParser(std::wstring path);
    ~FeatrueParser() override;
    FeatrueParser(const FeatrueParser&) = delete;
    FeatrueParser& operator=(const FeatrueParser&) = delete;

    // The job whose stroke font draws the texts.
    void SetJob(ZrJob* job) { m_pJob = job; }
    // The unit code the file starts in (0 mil, 1 inch, 2 mm, 3 micron).
    void SetUnits(const int& unitCode) { m_nUnits = unitCode; }
    int GetUnits() const { return m_nUnits; }
    // Reads "<path>.Z" in place of the plain file when both exist.
    void SetCompressedFirst(bool on) { m_bCompressedFirst = on; }

    // False only when the file cannot be read.
    bool Parse(FeatureContext& context);

    // The records left out by the last Parse: all of them counted, the first
    // kMaxKeptWarnings kept with their line numbers.
    std::size_t GetWarningCount() const { return m_nWarnings; }
    const std::vector<FeatureWarning>& GetWarnings() const { return m_warnings; }
    static constexpr std::size_t kMaxKeptWarnings = 200;
    // The records left out, counted by the first character of their line.
    const std::map<char, std::size_t>& GetDropCounts() const { return m_drops; }

private:
    struct Record {
        std::vector<std::string> fields;
        std::map<std::string, std::string> attributes;
    };
    // Splits the text after the record letters into fields and, after ";",
    // attribute items "number=value" keyed by attribute name.
    void SplitRecord(const std::string& text, Record& record);

    void Warn(const char* reason);
    void ParseSymbolRecord(const std::string& line);
    void ParseAttributeRecord(const std::string& line, bool names);
    void ParseLine(const std::string& line);
    void ParseArc(const std::string& line);
    void ParsePad(const std::string& line);
    void ParseSurfaceStart(const std::string& line);
    void ParseContour(const std::string& line);
    void ParseText(const std::string& line);
    void ParseUnits(const std::string& line);

    void EndContour();
    void AppendCurrentSurface();
    void ApplyDrill(ZrEntity* entity, const Record& record);
    ZrSurface* FittingSurface(ZrGeoLoop* hole);
    void DiscardSurfaceState();
    // The layer's symbol of the number, looked up once per number.
    ZrSymbol* FindSymbol(int number);
    double Factor() const { return UnitFactor(m_nUnits); }

    FeatureContext* m_pContext = nullptr;
    bool m_bSurfaceMode = false;
    bool m_bSurfacePositive = true;
    ZrSurface* m_pSurface = nullptr;
    ZrGeoLoop* m_pContour = nullptr;
    bool m_bContourHole = false;
    // The islands of the current S record already in the layer, with their
    // outline boxes to skip most point tests.
    struct Finished {
        ZrSurface* surface;
        double minx, maxx, miny, maxy;
    };
    std::vector<Finished> m_finished;
    AcGePoint2d m_prevPoint;
    AcGePoint2d m_newPoint;
    int m_nUnits = 1;
    bool m_bCompressedFirst = false;
    ZrJob* m_pJob = nullptr;

    std::unordered_map<int, ZrSymbol*> m_symbolCache;
    std::size_t m_nLine = 0;
    std::size_t m_nWarnings = 0;
    std::vector<FeatureWarning> m_warnings;
    std::map<char, std::size_t> m_drops;
    char m_cRecord = 0;
};

// ODB++ arc data as the feature it stands for, without symbol; the caller
// owns it:
// - start and end within 2.55e-6 mm: a full circle when they are closer than
//   2.54e-6 mm and the start lies at least 2.5401e-4 mm from the centre, else
//   a pad at the start;
// - a corrected centre within 0.00254 mm of an end: a line;
// - a chord below 0.0508 mm that sweeps less than a half turn: a line;
// - otherwise an arc about the corrected centre.
ZrEntity* MakeArcEntity(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre, bool ccw);

// The centre moved onto the perpendicular bisector of the chord, on the side
// of the given centre, at the radius of the start (when the two radii differ
// by more than a quarter of it) or the mean of both radii.
AcGePoint2d CorrectArcCenter(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre, bool ccw);

#pragma once

#include <map>
#include <string>
#include <vector>

#include "geometry/AcGePoint2d.h"

// One component of a placement file, as read: the texts stay as the file
// wrote them (lowered); the offset is added when a point is made.
struct STUDOORINFO {
    double offsetX = 0.0;
    double offsetY = 0.0;
    std::string rotation = "0.0";
    std::string layer = "top";
    std::string package;
    bool mirror = false;
    // Centre x, centre y, reference x, reference y, pad x, pad y.
    std::string coords[6];
};

// One converted point, handed out by the point queries.
struct STUACGEPOINTINFO {
    bool mirror = false;
    std::string rotation;
    std::string layer;
    std::string designator;
    std::string package;
    AcGePoint2d point;
};

// Where the fields of a placement row lie; -1 for a column the file lacks.
// count is the least number of fields a data row must have.
struct SmtColumnRoles {
    int designator = -1;
    int centreX = -1;
    int centreY = -1;
    int refX = -1;
    int refY = -1;
    int padX = -1;
    int padY = -1;
    int count = 0;
    int layer = -1;
    int rotation = -1;
    int mirror = -1;
    int package = -1;
};

// Reads a component placement file (CSV, three text layouts, a unit-line
// placement list, an HTML table saved under a workbook name) into a table of
// components by designator, and turns their coordinate texts into board
// points in millimetres.
//
// Text files are code page 936 on disk and decoded to UTF-8 when read. Lines
// and HTML rows longer than kSmtLineLimit bytes are skipped before any
// pattern runs, so that a binary file or a huge row costs no more than a
// line; the line patterns are matched by hand (SmtLineScan.h), in a pass or
// two over the line.
class SmtInquire {
public:
    static constexpr std::size_t kSmtLineLimit = 8192;

    SmtInquire();
    explicit SmtInquire(const std::wstring& path);
    SmtInquire(const SmtInquire&) = default;
    SmtInquire& operator=(const SmtInquire&) = default;
    virtual ~SmtInquire() = default;

    // Reading (SmtInquireRead.cpp).
    bool SetFileDir(const std::wstring& path);
    int CheckFileType(const std::wstring& path);
    bool ParseHtml(const std::wstring& path);
    void PraseData(const std::vector<std::string>& fields, bool& headerFound, int& designator, int& centreX,
                   int& centreY, int& refX, int& refY, int& padX, int& padY, int& count, int& layer, int& rotation,
                   int& mirror, int& package);
    void ProcessData(const std::vector<std::string>& fields, int designator, int centreX, int centreY, int refX,
                     int refY, int padX, int padY, int count, int layer, int rotation, int mirror, int package);
    int GetDoorCount() const { return static_cast<int>(m_doors.size()); }
    bool CheckDoorFormat(const std::vector<std::string>& fields) const;

    static std::vector<std::string> SplitWords(const std::string& text);
    static std::vector<std::string> SplitPlacementLine(const std::string& line);

    // Point queries (SmtInquirePoints.cpp).
    bool GetInquirePoint(const std::string& designator, int pair, AcGePoint2d& point);
    bool GetInquirePoint(const std::string& designator, int pair, STUACGEPOINTINFO& info);
    bool GetAllPoint(int pair, std::string layer, std::vector<STUACGEPOINTINFO>& points);
    int GuessUnit(int pair);
    void SetOffset(double x, double y);
    void SetRotateParameter(const AcGePoint2d& centre, double angle);
    void Rotate(AcGePoint2d& point) const;
    static double GetUnitFactor(int unit);
    static bool GetPairValues(const STUDOORINFO& door, int pair, double& x, double& y);

    // Read-only views for the callers and the tests.
    const std::map<std::string, STUDOORINFO>& Doors() const { return m_doors; }
    int UnitCode() const { return m_unit; }
    bool IsUnitFixed() const { return m_unitFixed; }

private:
    enum class TextLayout { Undetermined, Symbol, Position };
    enum class FileKind { Csv, LowerText, QuotedText };

    bool ReadTextFile(FileKind kind);
    std::vector<std::string> QuotedLineFields(const std::string& line);
    std::vector<std::string> LowerTextFields(const std::string& line);
    void HandleRow(const std::vector<std::string>& fields, const std::string& line);
    void ParseRoles(const std::vector<std::string>& fields);
    void StoreRow(const std::vector<std::string>& fields);
    void HandleHtmlRow(std::string row);
    void ResetRoles();
    bool ConvertDoor(const STUDOORINFO& door, int pair, AcGePoint2d& point);
    bool ReadValue(const std::string& text, double& value, std::string& suffix) const;

    std::wstring m_path;
    std::map<std::string, STUDOORINFO> m_doors;
    int m_unit = 2;
    bool m_unitFixed = false;
    bool m_rotateOn = false;
    AcGePoint2d m_rotateCentre;
    double m_rotateAngle = 0.0;

    // Per-file reading state.
    SmtColumnRoles m_roles;
    bool m_headerFound = false;
    TextLayout m_layout = TextLayout::Undetermined;
};

#pragma once

#include <cstdint>
#include <string>

#include "boardkit/model/ZrSymbol.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;

// Kind of a CAM input file.
enum FileType : std::int32_t {
    FILE_RS274X = 0,
    FILE_EXCELLON = 1,
    FILE_RS274D = 3,
    FILE_DRR = 4,
    FILE_EXTREP = 5,
    FILE_UNKNOWN = 6,
};

// Which zeros a fixed-digit number leaves out. The readers anchor every value
// other than leading-zeros-omitted at the left end of the field.
enum ZeroOmitted : std::int32_t {
    ZERO_NONE = 0,
    ZERO_LEADING = 1,
    ZERO_TRAILING = 2,
};

// The number format of one Gerber or Excellon input file: kind, path, the
// file text and how its numbers are read. A layer in step keeps the one its
// layer was read with and releases it with itself.
//
// The record owns its buffer (allocated with new[]) and frees it when
// destroyed; copies are made only through Clone, which duplicates it.
class FileFormat {
public:
    // A record with the defaults: unrecognised, millimetre (unit and tool
    // unit), absolute, trailing zeros omitted, 3.3 digits on both axes, no
    // buffer, no offset.
    static FileFormat* Create();
    // Takes the buffer over without copying. The digit counts go to both
    // axes, the unit to the unit and the tool unit; the decimal flag is
    // cleared. A null path gives the empty path.
    static FileFormat* Create(FileType type, const wchar_t* path, char* buffer, int bufferLen, int integerDigits,
                              int decimalDigits, ZRUnitType unit, bool absolute, ZeroOmitted zeros, double offsetX,
                              double offsetY);
    virtual ~FileFormat();
    // Destroys the record.
    virtual void Release();
    // Every field copied, the buffer duplicated; the aperture-list path is
    // left empty.
    virtual FileFormat* Clone() const;

    FileFormat(const FileFormat&) = delete;
    FileFormat& operator=(const FileFormat&) = delete;

    // Equal absolute flag, zero omission, unit, tool unit, decimal flag and X
    // digit counts, and offsets within 0.00254 mm on each axis.
    bool IsSameFormat(const FileFormat* other) const;
    // Takes every field IsSameFormat compares (units, coordinates, zeros,
    // decimal point, digits, offset) from another format; the file itself
    // (path and text) stays this format's own.
    void TakeNumberFormat(const FileFormat* from);
    // The text after the last "\" or "/" of the path; "default" when the path
    // holds neither.
    std::wstring GetFileName() const;

    FileType GetFileType() const { return m_fileType; }
    void SetFileType(FileType type) { m_fileType = type; }
    const std::wstring& GetFilePath() const { return m_path; }
    void SetFilePath(const std::wstring& path) { m_path = path; }
    std::wstring GetSblPath() const { return m_sblPath; }
    void SetSblPath(const std::wstring& path) { m_sblPath = path; }
    char* GetBuffer() const { return m_buffer; }
    // Takes the buffer over; a different buffer held before is freed.
    void SetBuffer(char* buffer);
    int GetBufferLen() const { return m_bufferLen; }
    void SetBufferLen(int len) { m_bufferLen = len; }
    ZRUnitType GetUnitType() const { return m_unit; }
    void SetUnitType(ZRUnitType unit) { m_unit = unit; }
    ZRUnitType GetToolUnit() const { return m_toolUnit; }
    void SetToolUnit(ZRUnitType unit) { m_toolUnit = unit; }
    bool GetAbsCoord() const { return m_absolute; }
    void SetAbsCoord(bool absolute) { m_absolute = absolute; }
    bool IsDecimal() const { return m_decimal; }
    void SetDecimal(bool decimal) { m_decimal = decimal; }
    ZeroOmitted GetLZero() const { return m_zeros; }
    void SetLZero(ZeroOmitted zeros) { m_zeros = zeros; }
    void GetDigtalFormatX(int& integerDigits, int& decimalDigits) const {
        integerDigits = m_intDigitsX;
        decimalDigits = m_decDigitsX;
    }
    void SetDigtalFormatX(int integerDigits, int decimalDigits) {
        m_intDigitsX = integerDigits;
        m_decDigitsX = decimalDigits;
    }
    void GetDigtalFormatY(int& integerDigits, int& decimalDigits) const {
        integerDigits = m_intDigitsY;
        decimalDigits = m_decDigitsY;
    }
    void SetDigtalFormatY(int integerDigits, int decimalDigits) {
        m_intDigitsY = integerDigits;
        m_decDigitsY = decimalDigits;
    }
    void GetOffset(double& x, double& y) const {
        x = m_offsetX;
        y = m_offsetY;
    }
    void SetOffset(double x, double y) {
        m_offsetX = x;
        m_offsetY = y;
    }
    // Why the last read of the file stopped before its end (file name, line
    // and reason), or empty when it was read whole. Not copied by Clone.
    const std::string& GetReadError() const { return m_readError; }
    void SetReadError(const std::string& text) { m_readError = text; }

protected:
    FileFormat() = default;

private:
    FileType m_fileType = FILE_UNKNOWN;
    std::wstring m_path;
    std::wstring m_sblPath;
    char* m_buffer = nullptr;
    int m_bufferLen = 0;
    ZRUnitType m_unit = ZR_UNIT_MM;
    ZRUnitType m_toolUnit = ZR_UNIT_MM;
    bool m_absolute = true;
    bool m_decimal = false;
    ZeroOmitted m_zeros = ZERO_TRAILING;
    int m_intDigitsX = 3;
    int m_intDigitsY = 3;
    int m_decDigitsX = 3;
    int m_decDigitsY = 3;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    std::string m_readError;
};

// Text helpers of the CAM readers and writers. The cursor points into
// zero-terminated text and is advanced past what was read; a digit run of any
// length is consumed whole.

// Optional "+" or "-", then decimal digits; no digits give 0 (the sign is
// still consumed). Values beyond the int range saturate.
int ReadSignedInt(const char*& cursor);
// Optional sign, digits, optional ".", digits.
double ReadSignedReal(const char*& cursor);
// Optional sign and digits without a point, placed by PlaceDecimalPoint and
// returned in millimetres (inch values times 25.4). Text without a sign or
// digit reads nothing and gives 0.
double ReadCoordValue(const char*& cursor, ZRUnitType unit, bool leadingZerosOmitted, int integerDigits,
                      int decimalDigits);
// The value of a fixed-digit text (optional sign, digits) under the format:
// short runs are padded with zeros in front (leading zeros omitted) or behind,
// long runs keep every digit.
double PlaceDecimalPoint(const std::string& digits, bool leadingZerosOmitted, int integerDigits, int decimalDigits);
// Appends the fixed-digit text of the value, without a decimal point.
void FormatCoordValue(std::string& out, bool keepLeadingZeros, int integerDigits, int decimalDigits, double value);
// The entity a circular draw makes: a pad at the start, a full circle, a line
// or an arc. The caller owns it and sets its symbol.
ZrEntity* CreateArcEntity(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre,
                          bool counterClockwise, bool multiQuadrant);
// The centre refitted so that start and end lie on one circle.
AcGePoint2d FitArcCentre(bool multiQuadrant, bool counterClockwise, const AcGePoint2d& start, const AcGePoint2d& end,
                         const AcGePoint2d& centre);

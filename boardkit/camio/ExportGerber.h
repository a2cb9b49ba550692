#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class ZrLayerref;

// The number format handed to the CAM writers.
//
// zeroMode reads differently in the two file kinds, following each format's
// own wording:
// - RS-274X: 1 writes "L" in the format statement (leading zeros omitted),
//   every other value "T" (trailing zeros omitted).
// - Excellon: 1 declares ", LZ" (leading zeros kept), 2 ", TZ" (trailing
//   zeros kept), every other value declares nothing.
// So the same value 1 omits leading zeros in a Gerber file and keeps them in
// a drill file; the defaults give the usual pair of both.
struct ExportFormat {
    std::int32_t unit = 0;  // 0: inch (millimetres divided by 25.4); any other value: millimetres
    bool decimal = false;   // Excellon only: coordinates with a decimal point
    std::int32_t zeroMode = 1;
    std::int32_t integerDigits = 2;
    std::int32_t decimalDigits = 6;
};

// Why a writer produced no (complete) file.
enum ExportError : std::int32_t {
    EXPORT_OK = 0,
    EXPORT_NO_LAYER = 1,      // no layer was given
    EXPORT_OPEN_FAILED = 2,   // the output file could not be opened (or its folder made)
    EXPORT_WRITE_FAILED = 3,  // writing, flushing or closing failed; the file is incomplete
};

// What one export did. Entities the file kind cannot carry are counted in
// skipped; texts written as their stroke lines and features written as
// regions instead of their aperture are counted separately.
struct ExportStatus {
    ExportError error = EXPORT_OK;
    int written = 0;  // entities that reached the file, in any form
    int textsAsStrokes = 0;
    int asRegions = 0;  // flashes and draws written as regions
    int skipped = 0;
    bool ok() const { return error == EXPORT_OK; }
};

// The writer base shared by the RS-274X and Excellon writers: the layer, the
// output path, the number format and the open file. A writer serves one
// file. Output is collected in memory and handed to the file in large
// blocks; every line the derived writers emit ends with CR LF.
//
// A writer owns its open file handle, so it is not copyable.
class ExportGerber {
public:
    ExportGerber() = default;
    virtual ~ExportGerber();

    ExportGerber(const ExportGerber&) = delete;
    ExportGerber& operator=(const ExportGerber&) = delete;

    // Keeps the layer and the format; the path is kept with every "/" turned
    // into "\" (either separator is accepted when the file is opened).
    void SetParam(ZrLayerref* layer, ExportFormat format, const char* path);
    void SetLayer(ZrLayerref* layer) { m_pLayer = layer; }
    // Hands an open file to the writer, which writes to it and closes it in
    // EndWork. A file opened before is closed first.
    void SetFileIo(std::FILE* file);

    const std::string& GetPath() const { return m_path; }
    const ExportFormat& GetFormat() const { return m_format; }
    const ExportStatus& GetStatus() const { return m_status; }

    // Closes a file still open; creates the path's folder when it does not
    // exist (one level, no parents); opens the path for writing, replacing an
    // existing file. False, with the status set, when it cannot be opened.
    virtual bool BeginWork();
    // Writes the text unchanged (no line end is added).
    void AppendLine(const std::string& text);
    // Hands what is buffered to the file and closes it; nothing without an
    // open file. False, with the status set, when any write failed.
    virtual bool EndWork();

protected:
    // Starts a new export: the status is cleared.
    void ResetStatus() { m_status = ExportStatus(); }
    bool IsOpen() const { return m_pFile != nullptr; }

    ZrLayerref* m_pLayer = nullptr;
    std::string m_path;
    ExportFormat m_format;
    ExportStatus m_status;

private:
    void FlushBuffer();

    std::FILE* m_pFile = nullptr;
    std::string m_buffer;
    bool m_writeFailed = false;
};

// Locale-independent number texts of the writers.
namespace export_text {
// "%g" (six significant digits, trailing zeros dropped) in the C locale,
// never in exponent form: tiny or huge values are written in fixed form.
std::string General(double value);
// "%.<decimals>f" in the C locale.
std::string Fixed(double value, int decimals);
// The fixed-digit text of a value already in the file's unit, as
// FormatCoordValue writes it, except that a value that rounds to zero at the
// decimal digits carries no minus sign.
std::string Digits(double value, bool keepLeadingZeros, int integerDigits, int decimalDigits);
}  // namespace export_text

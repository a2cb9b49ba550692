/*
 * Supplies the number texts and the buffered file output that the CAM writers build on. BeginWork
 * opens the path, AppendLine gathers text in m_buffer and passes large blocks on, and EndWork
 * flushes the rest and closes. A failed write sets m_writeFailed on the way and becomes an export
 * error in EndWork, so success is known after that call and not before.
 */
#include "boardkit/camio/ExportGerber.h"

#include <sys/stat.h>
#include <unistd.h>
#include <charconv>
#include <cmath>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrPathUtil.h"

namespace {

// Output is handed to the file in blocks of this size.
constexpr std::size_t kFlushSize = 1u << 16;

double PowerTen(int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= 10.0;
    return p;
}

std::string StripFixed(std::string text) {
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0" || text.empty()) text = "0";
    return text;
}

}  // namespace

namespace export_text {

// Six digits in general form turn 0.00001234 into 1.234e-05; the fixed fallback then gives
// 0.0000123400, stripped to 0.00001234.
std::string General(double value) {
    if (!std::isfinite(value)) value = 0.0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    std::string text(buf, r.ptr);
    if (text.find('e') == std::string::npos) return text;
    // Gerber numbers have no exponent: fall back to a fixed form with the
    // same significance for small values.
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 10);
    return StripFixed(std::string(buf, r.ptr));
}

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    // Room for the largest double, 309 integer digits, with sign, point and up to 89 decimals.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string text(buf, r.ptr);
    // "-0.00000" reads as zero anyway; write it without the sign.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string Digits(double value, bool keepLeadingZeros, int integerDigits, int decimalDigits) {
    if (!std::isfinite(value)) value = 0.0;
    const int d = decimalDigits < 0 ? 0 : (decimalDigits > 15 ? 15 : decimalDigits);
    // With six decimals, -0.0000004 scales to 0.4, and 0.4 + 0.5 truncates to 0, so the sign is
    // dropped before formatting.
    if (std::trunc(std::fabs(value) * PowerTen(d) + 0.5) == 0.0) value = 0.0;
    std::string out;
    FormatCoordValue(out, keepLeadingZeros, integerDigits, decimalDigits, value);
    return out;
}

}  // namespace export_text

ExportGerber::~ExportGerber() {
    if (m_pFile) std::fclose(m_pFile);
}

void ExportGerber::SetParam(ZrLayerref* layer, ExportFormat format, const char* path) {
    m_pLayer = layer;
    m_format = format;
    m_path = StandardPath(path ? path : "");
}

void ExportGerber::SetFileIo(std::FILE* file) {
    if (m_pFile && m_pFile != file) std::fclose(m_pFile);
    m_pFile = file;
    m_buffer.clear();
    m_writeFailed = false;
}

bool ExportGerber::BeginWork() {
    // A handle from SetFileIo is closed here as well, so it is of use to callers that write
    // without BeginWork.
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_buffer.clear();
    m_writeFailed = false;
    const std::string osPath = StandardPathPos(m_path.c_str());
    const std::size_t slash = osPath.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = osPath.substr(0, slash);
        // The result of mkdir is not tested: if the folder is still missing, fopen fails and that
        // is reported.
        if (access(folder.c_str(), R_OK | W_OK) != 0) mkdir(folder.c_str(), 0777);
    }
    if (!osPath.empty()) m_pFile = std::fopen(osPath.c_str(), "wb");
    if (!m_pFile) {
        m_status.error = EXPORT_OPEN_FAILED;
        return false;
    }
    return true;
}

void ExportGerber::AppendLine(const std::string& text) {
    if (!m_pFile) return;
    m_buffer += text;
    if (m_buffer.size() >= kFlushSize) FlushBuffer();
}

void ExportGerber::FlushBuffer() {
    if (!m_pFile || m_buffer.empty()) return;
    // After a short write the block is dropped and later ones are still tried; the flag keeps the
    // failure for EndWork.
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_pFile) != m_buffer.size()) m_writeFailed = true;
    m_buffer.clear();
}

bool ExportGerber::EndWork() {
    if (!m_pFile) return m_status.ok();
    FlushBuffer();
    if (std::fflush(m_pFile) != 0) m_writeFailed = true;
    if (std::fclose(m_pFile) != 0) m_writeFailed = true;
    m_pFile = nullptr;
    // An error set earlier is kept.
    if (m_writeFailed && m_status.error == EXPORT_OK) m_status.error = EXPORT_WRITE_FAILED;
    return m_status.ok();
}

/*
 * Turns a features file, plain or packed, into text in memory. One function chooses between the
 * plain file and its ".Z" twin; the other runs packed bytes through libarchive with the compress
 * and gzip filters and the raw format, which presents the expanded bytes as a single entry.
 */
#include "jobarchive/OdbCompressed.h"

#include <archive.h>
#include <archive_entry.h>

#include "boardkit/model/ZrLineReader.h"

bool ExpandCompressedData(const std::string& packed, std::string& text) {
    text.clear();
    struct archive* a = archive_read_new();
    if (!a) return false;
    archive_read_support_filter_compress(a);
    archive_read_support_filter_gzip(a);
    archive_read_support_format_raw(a);
    bool ok = archive_read_open_memory(a, packed.data(), packed.size()) == ARCHIVE_OK;
    struct archive_entry* entry = nullptr;
    if (ok) ok = archive_read_next_header(a, &entry) == ARCHIVE_OK;
    // The raw format also passes plain data through; only data that one of
    // the two filters expanded counts.
    if (ok) ok = archive_filter_count(a) > 1 && archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE;
    if (ok) {
        char buffer[1 << 16];
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
            if (n == 0) break;
            // Tested before the append, so text stays within the limit; a total of exactly
            // kMaxExpandedBytes still passes.
            if (n < 0 || text.size() + static_cast<std::size_t>(n) > kMaxExpandedBytes) {
                ok = false;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    archive_read_free(a);
    if (!ok) text.clear();
    return ok;
}

bool ReadOdbFeaturesText(const std::string& path, std::string& text, bool compressedFirst) {
    std::string packed;
    // A ".Z" file that can be read but not expanded ends the call with false; the plain file is
    // not tried then.
    if (compressedFirst && ZrLineReader::ReadFileText(path + ".Z", packed)) return ExpandCompressedData(packed, text);
    if (ZrLineReader::ReadFileText(path, text)) return true;
    if (!ZrLineReader::ReadFileText(path + ".Z", packed)) return false;
    return ExpandCompressedData(packed, text);
}

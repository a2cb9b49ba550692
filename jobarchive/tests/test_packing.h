/*
 * Builds packed feature text in memory for the tests, running it through a libarchive write filter
 * with the raw format, so the result is a bare compressed stream with no archive headers.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

enum class PackKind { kCompress, kGzip };

// Packs the text with libarchive's compress or gzip filter as raw data, the
// way a ".Z" features file arrives.
inline std::string PackText(const std::string& text, PackKind kind) {
    // The output buffer is fixed before packing: 20 bytes of text get 1064, leaving room for input
    // that grows when packed.
    std::string packed(text.size() * 2 + 1024, '\0');
    size_t used = 0;
    struct archive* a = archive_write_new();
    if (kind == PackKind::kCompress)
        archive_write_add_filter_compress(a);
    else
        archive_write_add_filter_gzip(a);
    archive_write_set_format_raw(a);
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open_memory(a, packed.data(), packed.size(), &used);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "features");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, static_cast<la_int64_t>(text.size()));
    archive_write_header(a, entry);
    archive_write_data(a, text.data(), text.size());
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);
    // The count is final only after the close, which flushes the filter's last bytes.
    packed.resize(used);
    return packed;
}

/*
 * Builds archive files for tests in two ways. WriteArchive passes the items to libarchive one by
 * one, while WriteRawZip and WriteStoredRar5 assemble the whole file in a string and write it at
 * the end. The hand-built formats rest on small helpers for little-endian numbers, variable-length
 * integers and CRC32. Their headers carry sizes, checksums and offsets, so the order in which
 * bytes are appended is part of the format.
 */
#include "platform/testsupport/TestArchives.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>

namespace platform::testsupport {

bool WriteArchive(const std::string& path, ArchiveKind kind, const std::vector<ArchiveItem>& items) {
    struct archive* a = archive_write_new();
    switch (kind) {
        case ArchiveKind::Zip: archive_write_set_format_zip(a); break;
        case ArchiveKind::SevenZip: archive_write_set_format_7zip(a); break;
        case ArchiveKind::Iso:
            archive_write_set_format_iso9660(a);
            // Rock Ridge keeps long, mixed-case names as they are.
            archive_write_set_options(a, "iso9660:rockridge,iso9660:joliet=long");
            break;
        case ArchiveKind::TarGz:
            archive_write_add_filter_gzip(a);
            archive_write_set_format_pax_restricted(a);
            break;
    }
    bool ok = archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
    for (const ArchiveItem& item : items) {
        // The first failure ends the loop, but the archive is still closed and freed below.
        if (!ok) break;
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, item.name.c_str());
        archive_entry_set_mtime(e, 1700000000, 0);
        // A link is tested first, so an item with a link stays a link even if its name ends in a
        // slash. Links and folders ignore the item's data.
        if (!item.link.empty()) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            archive_entry_set_symlink(e, item.link.c_str());
            ok = archive_write_header(a, e) == ARCHIVE_OK;
        } else if (!item.name.empty() && item.name.back() == '/') {
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
            ok = archive_write_header(a, e) == ARCHIVE_OK;
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            // The size belongs to the header, so it has to be set before the header is written.
            archive_entry_set_size(e, static_cast<la_int64_t>(item.data.size()));
            ok = archive_write_header(a, e) == ARCHIVE_OK;
            if (ok && !item.data.empty())
                ok = archive_write_data(a, item.data.data(), item.data.size()) ==
                     static_cast<la_ssize_t>(item.data.size());
        }
        archive_entry_free(e);
    }
    // Closing writes what the format keeps for the end, such as the zip central directory, so a
    // failure here means an incomplete archive.
    if (archive_write_close(a) != ARCHIVE_OK) ok = false;
    archive_write_free(a);
    return ok;
}

namespace {

// Low byte first; bits above the lowest 16 are dropped.
void Put16(std::string& s, std::uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
// Low half first, so 0x04034b50 comes out as the bytes 50 4B 03 04.
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
std::uint32_t Crc(const std::string& s) {
    return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}

// RAR5 variable-length integer: 7 bits per byte, high bit set on all but the last.
void PutVint(std::string& s, std::uint64_t v) {
    // The test comes last so that zero still yields one byte. 300 gives AC 02: the low seven bits
    // 2C with the high bit set, then the remaining 2.
    do {
        unsigned char b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        s += char(b);
    } while (v);
}

// A RAR5 block: CRC32 of (size field + body), size = body length, body.
std::string Rar5Block(const std::string& body) {
    // The checksum covers the size field too, so both are joined before it is computed.
    std::string sized;
    PutVint(sized, body.size());
    sized += body;
    std::string out;
    Put32(out, Crc(sized));
    return out + sized;
}

}  // namespace

bool WriteRawZip(const std::string& path, const std::vector<ArchiveItem>& items, bool encrypted) {
    std::string out, central;
    // This only marks the entries as encrypted; their data is written as given.
    const std::uint16_t flags = encrypted ? 1 : 0;
    for (const ArchiveItem& item : items) {
        // Taken before anything of this item is appended, so it is the position of its local
        // header, which the central directory refers to.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc(item.data);
        // These 26 bytes, from the version needed to the extra length, are the same in the local
        // header and the central directory record, so they are built once and the two cannot
        // disagree.
        std::string common;
        Put16(common, 20);     // version needed
        Put16(common, flags);  // general purpose flags: no UTF-8 bit
        Put16(common, 0);      // stored
        Put16(common, 0);      // time
        Put16(common, 0x5821); // date
        Put32(common, crc);
        Put32(common, static_cast<std::uint32_t>(item.data.size()));
        Put32(common, static_cast<std::uint32_t>(item.data.size()));
        Put16(common, static_cast<std::uint32_t>(item.name.size()));
        Put16(common, 0);  // extra length
        Put32(out, 0x04034b50);
        out += common + item.name + item.data;
        Put32(central, 0x02014b50);
        Put16(central, 20);  // version made by
        central += common;
        Put16(central, 0);  // comment length
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, offset);
        central += item.name;
    }
    // Must be read before the directory is appended, since it tells readers where the directory
    // starts.
    const std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The entry count appears twice: for this disk and for the whole archive, which are equal in a
    // single-file zip.
    Put16(out, static_cast<std::uint32_t>(items.size()));
    Put16(out, static_cast<std::uint32_t>(items.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, cdOffset);
    Put16(out, 0);
    std::ofstream f(path, std::ios::binary);
    f << out;
    return bool(f);
}

bool WriteStoredRar5(const std::string& path, const std::vector<ArchiveItem>& items) {
    // The explicit length keeps the closing zero byte, which construction from a plain C string
    // would drop.
    std::string out("Rar!\x1A\x07\x01\x00", 8);
    {
        std::string main;
        PutVint(main, 1);  // main archive header
        PutVint(main, 0);  // header flags
        PutVint(main, 0);  // archive flags
        out += Rar5Block(main);
    }
    for (const ArchiveItem& item : items) {
        const bool dir = !item.name.empty() && item.name.back() == '/';
        // The folder flag marks a folder here, so "sub/" is stored under the name "sub".
        const std::string name = dir ? item.name.substr(0, item.name.size() - 1) : item.name;
        std::string h;
        PutVint(h, 2);              // file header
        PutVint(h, 0x2);  // header flags: data area present (libarchive wants it on folders too)
        PutVint(h, dir ? 0 : item.data.size());
        // The CRC flag has to match the optional CRC field below: with the flag set and no field,
        // a reader would take the following bytes for the checksum.
        PutVint(h, dir ? 0x1 : 0x4);  // file flags: directory, or data CRC32 present
        PutVint(h, dir ? 0 : item.data.size());
        PutVint(h, dir ? 040755 : 0100644);  // attributes (Unix mode)
        if (!dir) Put32(h, Crc(item.data));
        PutVint(h, 0);  // compression: version 0, stored
        PutVint(h, 1);  // host OS: Unix
        PutVint(h, name.size());
        h += name;
        out += Rar5Block(h);
        // The data follows the block and is counted in neither its size nor its CRC; the data size
        // in the header tells a reader how far to skip.
        if (!dir) out += item.data;
    }
    {
        std::string end;
        PutVint(end, 5);  // end of archive
        PutVint(end, 0);
        PutVint(end, 0);
        out += Rar5Block(end);
    }
    std::ofstream f(path, std::ios::binary);
    f << out;
    return bool(f);
}

}  // namespace platform::testsupport

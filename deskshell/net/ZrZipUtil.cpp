/*
 * Packs files and folders into zip archives and unpacks them through minizip, with traditional zip
 * encryption handled here and not by the library. Packing runs inside WriteArchive, which builds a
 * ".partial" file and renames it when the fill callback and the closing both succeed. Unpacking
 * walks the entries in UnzipToFolder: SafeRelative turns the stored name into a path below the
 * target, and ExtractCurrent writes the file through its own ".partial". One UnzipBudget
 * accompanies the whole walk, and once it holds a refusal the extraction stops. ZipFolder passes
 * its password to the recursive walk through m_password.
 */
#include "deskshell/net/ZrZipUtil.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include "deskshell/net/ServiceText.h"
#include "deskshell/net/ZipCrypto.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace {

// Files are handled in pieces of this size, which bounds the memory used and keeps the lengths
// within zlib's and minizip's unsigned int.
constexpr size_t kChunk = 64 * 1024;
// "Version made by" of MS-DOS, so that the external attributes are read as
// DOS attributes; 0x10 marks a folder entry.
constexpr int kMadeByDos = 0;
constexpr unsigned long kDosFolder = 0x10;
constexpr unsigned long kDosArchive = 0x20;

fs::path PathOf(const std::wstring& text) {
    return fs::u8path(WideToUtf8(text));
}

// A source given with "\" between its folders: taken as written when that
// names something, otherwise with "/" in place of every "\".
fs::path ExistingSource(const std::wstring& text) {
    // "\" is an ordinary character in a Linux file name, so a file really called "a\b.txt" is
    // found before the text is read as b.txt in folder a. The returned path may still not exist;
    // callers check.
    const fs::path given = PathOf(text);
    std::error_code error;
    if (fs::exists(given, error)) return given;
    std::wstring slashed = text;
    for (wchar_t& c : slashed) {
        if (c == L'\\') c = L'/';
    }
    return PathOf(slashed);
}

// Gives the entry its local modification time. DOS dates begin in 1980 (tm_year 80), so an earlier
// time, or a file that cannot be examined, gets 1 January 1980.
zip_fileinfo InfoFor(const fs::path& file) {
    zip_fileinfo info{};
    std::time_t when = 0;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) when = st.st_mtime;
    std::tm local{};
    if (when != 0 && localtime_r(&when, &local) && local.tm_year >= 80) {
        info.tmz_date.tm_sec = local.tm_sec;
        info.tmz_date.tm_min = local.tm_min;
        info.tmz_date.tm_hour = local.tm_hour;
        info.tmz_date.tm_mday = local.tm_mday;
        info.tmz_date.tm_mon = local.tm_mon;
        // tm_year counts from 1900 and minizip wants the full year, so 124 becomes 2024. The month
        // stays counted from 0 on both sides.
        info.tmz_date.tm_year = local.tm_year + 1900;
    } else {
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 1980;
    }
    return info;
}

// The CRC-32 of a whole file, which the traditional encryption header needs
// before the data is written.
bool FileCrc(const fs::path& file, unsigned long& crc) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<char> buffer(kChunk);
    uLong value = crc32(0L, Z_NULL, 0);
    // The last, short read sets the end-of-file state but still delivers bytes, so gcount is
    // looked at before the loop condition is tested again. An empty file keeps the starting value
    // 0.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) value = crc32(value, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    }
    // Tells a read error from the normal end of the file, which sets other state bits.
    if (in.bad()) return false;
    crc = value;
    return true;
}

// Opens an entry for writing. Encrypted entries are written raw: the
// deflating and the encryption are done here (see ZipCrypto.h), with the
// encryption bit set in the entry's flags.
bool OpenEntry(zipFile zip, const std::string& name, const zip_fileinfo& info, bool folder, bool encrypted) {
    zip_fileinfo withAttributes = info;
    withAttributes.external_fa = folder ? kDosFolder : kDosArchive;
    // Negative window bits select deflate data without a zlib header, as zip entries hold it. The
    // password argument stays null even for encrypted entries, because minizip gets finished bytes
    // in raw mode. With zip64 set, an entry may exceed 4 GB.
    return zipOpenNewFileInZip4_64(zip, name.c_str(), &withAttributes, nullptr, 0, nullptr, 0, nullptr,
                                   folder ? 0 : Z_DEFLATED, folder ? 0 : Z_DEFAULT_COMPRESSION, encrypted ? 1 : 0,
                                   -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByDos,
                                   encrypted ? 1 : 0, /*zip64=*/1) == ZIP_OK;
}

// Encrypting a byte changes the keys for the next one, so bytes have to pass through here exactly
// once and in file order. An empty piece is normal, as deflate often holds its output back.
bool WriteEncrypted(zipFile zip, ZipCryptoKeys& keys, const unsigned char* bytes, size_t size) {
    std::vector<char> cipher(size);
    for (size_t i = 0; i < size; ++i) cipher[i] = static_cast<char>(keys.Encrypt(bytes[i]));
    return size == 0 || zipWriteInFileInZip(zip, cipher.data(), static_cast<unsigned>(size)) == ZIP_OK;
}

// Deflates the stream into the open raw entry, encrypting what comes out.
bool DeflateEncrypted(zipFile zip, std::ifstream& in, ZipCryptoKeys& keys, uint64_t& total) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    std::vector<char> input(kChunk);
    std::vector<unsigned char> output(kChunk);
    bool ok = true;
    int flush = Z_NO_FLUSH;
    while (ok && flush != Z_FINISH) {
        in.read(input.data(), static_cast<std::streamsize>(input.size()));
        const std::streamsize got = in.gcount();
        if (in.bad()) ok = false;
        // Counts the plain bytes; AddEncryptedFile gives this number to minizip as the entry's
        // uncompressed size.
        total += static_cast<uint64_t>(std::max<std::streamsize>(got, 0));
        // A file of exactly 65536 bytes fills the first read without reaching the end; the second
        // read gets 0 bytes and sends Z_FINISH with no input. An empty file takes that path at
        // once and still yields a complete deflate stream.
        flush = in.eof() ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = static_cast<uInt>(std::max<std::streamsize>(got, 0));
        do {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            // Other codes are not failures here: Z_BUF_ERROR just says that there was nothing to
            // do in this round.
            if (deflate(&stream, flush) == Z_STREAM_ERROR) ok = false;
            // A full output buffer means deflate may hold more, so the inner loop repeats until
            // space is left over.
            ok = ok && WriteEncrypted(zip, keys, output.data(), output.size() - stream.avail_out);
        } while (ok && stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return ok;
}

// Reads the file twice: once for the CRC, whose top byte goes into the encryption header ahead of
// the data, and once to deflate and encrypt. The file must not change in between, or the stored
// CRC no longer fits the data.
bool AddEncryptedFile(zipFile zip, const std::string& name, const fs::path& file, const std::string& password) {
    unsigned long crc = 0;
    if (!FileCrc(file, crc)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    if (!OpenEntry(zip, name, InfoFor(file), false, true)) return false;
    ZipCryptoKeys keys(password);
    // For a CRC of 0x1A2B3C4D the check byte is 0x1A. The header runs through the same keys as the
    // data and has to come first, because it moves them to the state in which the data is
    // encrypted.
    const std::string header = ZipCryptoHeader(keys, static_cast<uint8_t>((crc >> 24) & 0xFF));
    bool ok = zipWriteInFileInZip(zip, header.data(), static_cast<unsigned>(header.size())) == ZIP_OK;
    uint64_t total = 0;
    ok = ok && DeflateEncrypted(zip, in, keys, total);
    // The close comes before `ok` in the condition, so the entry is closed after a failure as
    // well. For a raw entry minizip cannot work out size and CRC, so both are passed in.
    return zipCloseFileInZipRaw64(zip, total, crc) == ZIP_OK && ok;
}

bool AddFolderEntry(zipFile zip, const std::string& name, const fs::path& folder, const std::string& password) {
    (void)password;  // folder entries hold no data to encrypt
    // The name carries no closing slash, so the DOS folder attribute set in OpenEntry is what
    // marks the entry as a folder.
    if (!OpenEntry(zip, name, InfoFor(folder), true, false)) return false;
    return zipCloseFileInZip(zip) == ZIP_OK;
}

bool AddFileEntry(zipFile zip, const std::string& name, const fs::path& file, const std::string& password) {
    if (!password.empty()) return AddEncryptedFile(zip, name, file, password);
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    if (!OpenEntry(zip, name, InfoFor(file), false, false)) return false;
    std::vector<char> buffer(kChunk);
    bool ok = true;
    while (ok && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) ok = zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(got)) == ZIP_OK;
    }
    if (in.bad()) ok = false;
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// The file name of a source path: after the last "/", or after the last
// "\" when it holds no "/".
std::string EntryNameOf(const std::wstring& source) {
    // "C:\a\b.txt" gives "b.txt", while "dir/x\y.txt" gives "x\y.txt", since a "/" anywhere takes
    // precedence.
    size_t cut = source.find_last_of(L'/');
    if (cut == std::wstring::npos) cut = source.find_last_of(L'\\');
    return WideToUtf8(cut == std::wstring::npos ? source : source.substr(cut + 1));
}

// Writes an archive under a temporary name beside `archive` with `fill`,
// renaming it on success and removing it otherwise.
template <typename Fill>
bool WriteArchive(const std::wstring& archive, Fill fill) {
    const fs::path target = PathOf(archive);
    fs::path partial = target;
    partial += ".partial";
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    const bool filled = fill(zip);
    // Closed even when filling failed, which releases the handle. The archive's directory is
    // written by this step, so its failure spoils the archive as much as a failed fill.
    const bool closed = zipClose(zip, nullptr) == ZIP_OK;
    std::error_code error;
    if (filled && closed) {
        fs::rename(partial, target, error);
        if (!error) return true;
    }
    fs::remove(partial, error);
    return false;
}

// The stored name as parts below the target: "\" and "/" separate, and
// empty parts, ".", ".." and drive letters ("C:") are dropped.
fs::path SafeRelative(const std::string& stored) {
    fs::path relative;
    std::string part;
    // "C:\..\a//b.txt" becomes a/b.txt. ".." is dropped and not resolved, so "a/../b" becomes a/b.
    // A name such as "../.." leaves an empty path, which UnzipToFolder passes over.
    auto flush = [&] {
        const bool drive = part.size() == 2 && part[1] == ':';
        if (!part.empty() && part != "." && part != ".." && !drive) relative /= fs::u8path(part);
        part.clear();
    };
    for (char c : stored) {
        if (c == '/' || c == '\\') {
            flush();
        } else {
            part += c;
        }
    }
    flush();
    return relative;
}

bool IsLinkEntry(const unz_file_info64& info) {
    // The high byte names the system that made the entry. For 3, Unix, the upper 16 bits of the
    // external attributes hold the file mode; for other systems they are not read as one.
    const unsigned madeBy = static_cast<unsigned>(info.version >> 8);
    const unsigned long mode = info.external_fa >> 16;
    return madeBy == 3 && (mode & S_IFMT) == S_IFLNK;
}

bool IsFolderEntry(const std::string& name, const unz_file_info64& info) {
    // A closing separator settles it whatever system made the entry. After that a Unix entry goes
    // by its mode, and others by the DOS attribute, provided they hold no data; an entry with data
    // is extracted as a file.
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return true;
    const unsigned madeBy = static_cast<unsigned>(info.version >> 8);
    if (madeBy == 3) return ((info.external_fa >> 16) & S_IFMT) == S_IFDIR;
    return (info.external_fa & kDosFolder) != 0 && info.uncompressed_size == 0;
}

// Replaces whatever lies at `path` when it is a link or a file, so that
// writing never follows a link.
void ClearPlace(const fs::path& path) {
    std::error_code error;
    // symlink_status looks at the link and not at its target. A real folder is left in place, so a
    // folder entry can add to one that exists.
    const fs::file_status status = fs::symlink_status(path, error);
    if (!error && (fs::is_symlink(status) || fs::is_regular_file(status))) fs::remove(path, error);
}

// The bytes an extraction has written against its limits; the first limit
// passed is the refusal, and no more is written after it.
class UnzipBudget {
public:
    UnzipBudget(const platform::ArchiveLimits& limits, uint64_t archiveBytes) : m_limits(limits) {
        // The division comes before the multiplication so that the product cannot overflow, and
        // the 1 guards against dividing by zero. With a maxRatio of 100, an archive of 1 MiB may
        // expand to 100 MiB; for one of 1000 bytes the product is 100000, and the floor applies if
        // it is higher.
        const uint64_t byRatio =
            archiveBytes > UINT64_MAX / std::max<uint64_t>(limits.maxRatio, 1) ? UINT64_MAX : archiveBytes * limits.maxRatio;
        m_ratioBytes = std::max(byRatio, limits.ratioFloorBytes);
    }
    void StartEntry() { m_entry = 0; }
    // Called before the bytes are written, so a refused piece never reaches the disk. Reaching a
    // limit exactly is allowed. Bytes of entries that fail later stay in the total, and after a
    // refusal the result remains false.
    bool Take(size_t n) {
        m_entry += n;
        m_total += n;
        if (m_entry > m_limits.maxEntryBytes)
            Refuse("an entry expands beyond " + std::to_string(m_limits.maxEntryBytes) + " bytes");
        else if (m_total > m_limits.maxTotalBytes)
            Refuse("the archive expands beyond " + std::to_string(m_limits.maxTotalBytes) + " bytes");
        else if (m_total > m_ratioBytes)
            Refuse("the archive expands more than " + std::to_string(m_limits.maxRatio) + " times its size");
        return m_refusal.empty();
    }
    void Refuse(const std::string& why) {
        if (m_refusal.empty()) m_refusal = why;
    }
    const std::string& Refusal() const { return m_refusal; }
    const platform::ArchiveLimits& Limits() const { return m_limits; }

private:
    // Held by reference, so the limits passed in have to outlive the budget.
    const platform::ArchiveLimits& m_limits;
    uint64_t m_ratioBytes = 0;
    uint64_t m_entry = 0;
    uint64_t m_total = 0;
    std::string m_refusal;
};

// Reads exactly `size` raw bytes of the open entry.
bool ReadRaw(unzFile unz, char* bytes, int size) {
    int done = 0;
    while (done < size) {
        const int got = unzReadCurrentFile(unz, bytes + done, static_cast<unsigned>(size - done));
        // minizip may return fewer bytes than asked for, so reading goes on; the end of the entry
        // before `size` bytes is a failure.
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

// Writes the current plain entry to `out`; minizip inflates it and checks
// its CRC when it is closed.
bool CopyPlainEntry(unzFile unz, std::FILE* out, UnzipBudget& budget) {
    if (unzOpenCurrentFile(unz) != UNZ_OK) return false;
    std::vector<char> buffer(kChunk);
    bool ok = true;
    while (ok) {
        const int got = unzReadCurrentFile(unz, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got < 0) ok = false;
        if (got <= 0) break;
        ok = budget.Take(static_cast<size_t>(got)) && std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out) == static_cast<size_t>(got);
    }
    // The close runs first and unconditionally: it releases the entry and reports a CRC mismatch
    // once the entry has been read to its end.
    return unzCloseCurrentFile(unz) == UNZ_OK && ok;
}

// Decrypts and inflates the current encrypted entry (read raw) into `out`,
// checking the header's check byte, the size and the CRC.
bool CopyEncryptedEntry(unzFile unz, const unz_file_info64& info, const std::string& password, std::FILE* out,
                        UnzipBudget& budget) {
    int method = 0;
    int level = 0;
    if (password.empty() || unzOpenCurrentFile2(unz, &method, &level, 1) != UNZ_OK) return false;
    ZipCryptoKeys keys(password);
    char header[12];
    bool ok = (method == 0 || method == Z_DEFLATED) && ReadRaw(unz, header, sizeof header);
    uint8_t check = 0;
    // All 12 bytes go through the keys, which brings them to the state the data needs; just the
    // last decrypted byte is kept for the check.
    for (char c : header) check = keys.Decrypt(static_cast<uint8_t>(c));
    // With a data descriptor (flag bit 3) the check byte is the time's high byte.
    const uint8_t expected = (info.flag & 8) ? static_cast<uint8_t>((info.dosDate >> 8) & 0xFF)
                                             : static_cast<uint8_t>((info.crc >> 24) & 0xFF);
    // One byte lets about one wrong password in 256 through, so the CRC and size compared at the
    // end give the real verdict.
    ok = ok && check == expected;
    z_stream stream{};
    const bool inflating = ok && method == Z_DEFLATED;
    if (inflating && inflateInit2(&stream, -MAX_WBITS) != Z_OK) ok = false;
    std::vector<char> input(kChunk);
    std::vector<unsigned char> output(kChunk);
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t total = 0;
    int status = Z_OK;
    auto emit = [&](const unsigned char* bytes, size_t size) {
        crc = crc32(crc, bytes, static_cast<uInt>(size));
        total += size;
        return budget.Take(size) && std::fwrite(bytes, 1, size, out) == size;
    };
    while (ok && status != Z_STREAM_END) {
        const int got = unzReadCurrentFile(unz, input.data(), static_cast<unsigned>(input.size()));
        if (got < 0) ok = false;
        if (got <= 0) break;
        // Decrypted in place and in stream order, as the keys change with each byte.
        for (int i = 0; i < got; ++i) input[i] = static_cast<char>(keys.Decrypt(static_cast<uint8_t>(input[i])));
        if (!inflating) {
            ok = emit(reinterpret_cast<const unsigned char*>(input.data()), static_cast<size_t>(got));
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = static_cast<uInt>(got);
        while (ok && stream.avail_in > 0 && status != Z_STREAM_END) {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) ok = false;
            ok = ok && emit(output.data(), output.size() - stream.avail_out);
        }
    }
    if (inflating) {
        // Data that runs out before deflate's end mark is cut short and counts as a failure.
        if (status != Z_STREAM_END) ok = false;
        inflateEnd(&stream);
    }
    unzCloseCurrentFile(unz);
    // minizip does not check the CRC of an entry read raw, so the comparison is made here on the
    // inflated bytes.
    return ok && crc == info.crc && total == info.uncompressed_size;
}

// Extracts the current entry to `file` through a temporary name; a read
// error or a check that fails (wrong password, corrupt data) removes it.
bool ExtractCurrent(unzFile unz, const unz_file_info64& info, const fs::path& file, const std::string& password,
                    UnzipBudget& budget) {
    budget.StartEntry();
    // Turns away an entry by its announced size before a file is created. The announcement may be
    // too low, so Take counts the real bytes as well.
    if (info.uncompressed_size > budget.Limits().maxEntryBytes) {
        budget.Refuse("an entry announces more than " + std::to_string(budget.Limits().maxEntryBytes) + " bytes");
        return false;
    }
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    fs::path partial = file;
    partial += ".partial";
    ClearPlace(partial);
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) return false;
    // Flag bit 0 marks an encrypted entry; a plain one is read without the password even when one
    // was given.
    bool ok = (info.flag & 1) ? CopyEncryptedEntry(unz, info, password, out, budget) : CopyPlainEntry(unz, out, budget);
    // Buffered bytes may reach the disk only at this point, so a full disk can first show up here.
    if (std::fclose(out) != 0) ok = false;
    if (ok) {
        // The old file stays in place until the new content has passed its checks.
        ClearPlace(file);
        fs::rename(partial, file, error);
        ok = !error;
    }
    if (!ok) fs::remove(partial, error);
    return ok;
}

// An archive of no entries is its end record alone; minizip cannot open
// one, so it is recognised here: "PK\5\6" at the start and zero entries.
bool IsEmptyArchive(const fs::path& archive) {
    std::ifstream in(archive, std::ios::binary);
    // 22 bytes is the length of an end record without a comment.
    char record[22] = {};
    if (!in.read(record, sizeof record)) return false;
    static const char kEnd[] = {'P', 'K', 5, 6};
    if (!std::equal(kEnd, kEnd + 4, record)) return false;
    // Bytes 8 to 11 are two 16-bit counts, the entries on this disk and the entries in all.
    return std::all_of(record + 8, record + 12, [](char c) { return c == 0; });
}

}  // namespace

bool ZrZipUtil::ZipFile(const std::wstring& source, const std::wstring& archive, const std::string& password) {
    if (source.empty() || archive.empty()) return false;
    const fs::path file = ExistingSource(source);
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    // Taken from the source as given, not from the path it was found under: "docs\a.txt" may be
    // opened as docs/a.txt and is stored as "a.txt".
    const std::string name = EntryNameOf(source);
    return WriteArchive(archive, [&](zipFile zip) { return AddFileEntry(zip, name, file, password); });
}

// The names in the archive start below the folder; the folder itself gets no entry.
bool ZrZipUtil::ZipFolder(const std::wstring& folder, const std::wstring& archive, const std::string& password) {
    if (folder.empty() || archive.empty()) return false;
    const fs::path root = ExistingSource(folder);
    const std::wstring rootText = AnsiToWide(root.u8string());
    // The archive's password is handed on through the walk's handle user.
    m_password = password;
    const bool ok = WriteArchive(archive, [&](zipFile zip) { return AddFolderToZip(rootText, L"", zip); });
    m_password.clear();
    return ok;
}

// Stores the folder's entries depth first, with a folder's own entry ahead of its content. The
// first failure ends the whole walk, and WriteArchive then discards the archive.
bool ZrZipUtil::AddFolderToZip(const std::wstring& folder, const std::wstring& prefix, ZipHandle zip) {
    std::vector<platform::DirEntry> entries;
    const std::string base = WideToUtf8(folder);
    if (!zip || !platform::ListDir(base, entries)) return false;
    // Stored names use "\" between folders: prefix "a" and file "b.txt" give "a\b.txt".
    // SafeRelative accepts both separators when unpacking.
    const std::string start = prefix.empty() ? std::string() : WideToUtf8(prefix) + "\\";
    for (const platform::DirEntry& entry : entries) {
        const std::string name = start + entry.name;
        const fs::path path = fs::u8path(base) / fs::u8path(entry.name);
        // Something that is neither a folder nor a file is passed over without failing the walk.
        if (entry.isDir) {
            if (!AddFolderEntry(zip, name, path, m_password)) return false;
            if (!AddFolderToZip(AnsiToWide(path.u8string()), AnsiToWide(name), zip)) return false;
        } else if (entry.isFile) {
            if (!AddFileEntry(zip, name, path, m_password)) return false;
        }
    }
    return true;
}

platform::ArchiveLimits ZrZipUtil::UnzipLimits() {
    platform::ArchiveLimits limits;
    // 1 GiB for one entry and, below, an 8 MiB floor for the ratio test; the other limits keep the
    // defaults of ArchiveLimits.
    limits.maxEntryBytes = std::uint64_t(1) << 30;
    limits.ratioFloorBytes = std::uint64_t(8) << 20;
    return limits;
}

// `reason` is written just for a refusal by the limits, and other failures leave it as it was.
// Files extracted before a refusal stay in the target folder.
bool ZrZipUtil::UnzipToFolder(const std::wstring& archive, const std::wstring& target, const std::string& password,
                              const platform::ArchiveLimits& limits, std::string* reason) {
    if (archive.empty() || target.empty()) return false;
    const fs::path base = PathOf(target);
    std::error_code error;
    fs::create_directories(base, error);
    if (!fs::is_directory(base, error)) return false;
    unzFile unz = unzOpen64(PathOf(archive).c_str());
    // An archive without entries cannot be opened by minizip but still counts as unpacked, and the
    // target folder exists by then.
    if (!unz) return IsEmptyArchive(PathOf(archive));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unz, &global) != UNZ_OK) {
        unzClose(unz);
        return false;
    }
    UnzipBudget budget(limits, fs::file_size(PathOf(archive), error));
    if (global.number_entry > limits.maxEntries)
        budget.Refuse("the archive holds more than " + std::to_string(limits.maxEntries) + " entries");
    size_t files = 0, filesDone = 0, foldersDone = 0;
    uint64_t entries = 0;
    int step = global.number_entry > 0 ? unzGoToFirstFile(unz) : UNZ_END_OF_LIST_OF_FILE;
    while (step == UNZ_OK && budget.Refusal().empty()) {
        // Counted again during the walk, since the number announced in the archive need not match
        // the entries found.
        if (++entries > limits.maxEntries) {
            budget.Refuse("the archive holds more than " + std::to_string(limits.maxEntries) + " entries");
            break;
        }
        unz_file_info64 info{};
        // A zip name has a 16-bit length, at most 65535 bytes. The last byte of the buffer is not
        // offered to minizip, so the text stays terminated.
        std::vector<char> name(65536 + 1, '\0');
        if (unzGetCurrentFileInfo64(unz, &info, name.data(), static_cast<uLong>(name.size() - 1), nullptr, 0,
                                    nullptr, 0) == UNZ_OK) {
            const std::string stored(name.data());
            const fs::path relative = SafeRelative(stored);
            const fs::path place = base / relative;
            if (relative.empty()) {
                // Nothing of the name is left below the target.
            } else if (IsFolderEntry(stored, info)) {
                ClearPlace(place);
                fs::create_directories(place, error);
                if (fs::is_directory(place, error)) ++foldersDone;
            } else {
                // A link entry is counted as a file but never extracted, so an archive holding
                // nothing but links ends in false.
                ++files;
                // An entry that fails does not stop the walk; the next one is still tried.
                if (!IsLinkEntry(info) && ExtractCurrent(unz, info, place, password, budget)) ++filesDone;
            }
        }
        step = unzGoToNextFile(unz);
    }
    unzClose(unz);
    if (!budget.Refusal().empty()) {
        if (reason) *reason = budget.Refusal();
        return false;
    }
    // Folder entries open without the password, so only the files tell
    // whether the archive could be read.
    if (files > 0) return filesDone > 0;
    // Without files, an archive with entries succeeds when at least one folder was made or already
    // existed.
    return global.number_entry == 0 || foldersDone > 0;
}

#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#if defined(QT_CORE_LIB)
#include <QFile>
#include <QString>
#endif

// The scratch folder of a test: a folder of its own under the temporary
// folder ($TMPDIR, as std::filesystem::temp_directory_path and
// QDir::tempPath name it), made by mkdtemp, so that no other test, no second
// run of the same program (another build tree, the sanitized copy, a case
// run alone by ctest) and nothing a crashed run left behind shares it. It is
// removed with everything in it when it goes, folders a test made
// unreadable too. A test that needs a fixed file name keeps that name inside
// the folder.
namespace platform::testing {

class TestTempDir {
public:
    // tag starts the folder's name (tag-XXXXXX), to tell whose it is.
    explicit TestTempDir(const std::string& tag = "pellora") {
        std::string pattern = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        m_path = pattern;
    }
    ~TestTempDir() { Remove(m_path); }
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder, or the entry rel inside it, as a string.
    std::string Path(const std::string& rel = std::string()) const {
        return rel.empty() ? m_path.string() : (m_path / rel).string();
    }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return m_path / rel; }
    // Writes the bytes to the entry rel inside the folder, making the folders
    // on its way; returns its path.
    std::string Write(const std::string& rel, const std::string& bytes) const {
        const std::filesystem::path file = m_path / rel;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
#if defined(QT_CORE_LIB)
    // The same as a QString.
    QString QPath(const QString& rel = QString()) const {
        const QString dir = QFile::decodeName(m_path.c_str());
        return rel.isEmpty() ? dir : dir + QLatin1Char('/') + rel;
    }
#endif

private:
    // Removes a folder and all it holds, giving its owner the rights to
    // every folder inside first (a test may have taken them away).
    static void Remove(const std::filesystem::path& dir) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        if (!ec) return;
        AllowOwner(dir);
        std::filesystem::remove_all(dir, ec);
    }
    static void AllowOwner(const std::filesystem::path& dir) {
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->symlink_status(ec).type() == std::filesystem::file_type::directory) AllowOwner(it->path());
    }

    std::filesystem::path m_path;
};

}  // namespace platform::testing

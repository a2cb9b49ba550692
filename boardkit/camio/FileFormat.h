#pragma once

#include <cstdint>

// Kind of a CAM input file.
enum FileType : std::int32_t {
    FILE_RS274X = 0,
    FILE_EXCELLON = 1,
    FILE_RS274D = 3,
    FILE_DRR = 4,
    FILE_EXTREP = 5,
    FILE_UNKNOWN = 6,
};

// The number format of one Gerber or Excellon input file. A layer in step
// keeps the one its layer was read with and releases it with itself. The
// readers of the CAM import fill in the rest of the record.
class FileFormat {
public:
    static FileFormat* Create();
    virtual ~FileFormat();
    // Destroys the record.
    virtual void Release();

    FileFormat(const FileFormat&) = delete;
    FileFormat& operator=(const FileFormat&) = delete;

    FileType GetFileType() const { return m_fileType; }
    void SetFileType(FileType type) { m_fileType = type; }

protected:
    FileFormat() = default;

private:
    FileType m_fileType = FILE_UNKNOWN;
};

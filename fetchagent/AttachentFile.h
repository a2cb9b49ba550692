#pragma once

#include <string>

// Downloads one attachment of a job into <local root>/<subFolder>/attach/,
// the local root being [Client] local of a settings file beside the program.
class AttachentFile {
public:
    AttachentFile() = default;
    AttachentFile(const AttachentFile&) = default;
    AttachentFile& operator=(const AttachentFile&) = default;
    ~AttachentFile() = default;

    // Reads the local root into localPath; 1 when it is empty, else 0.
    int ReadConfig();
    // 0 when the attachment is stored (localPath then names the file), 1 on
    // any failure.
    int DownLoadFile();

    std::string iniFile;    // settings file, relative to the program folder
    std::string subFolder;  // folder under the local root, "/"-separated
    std::string fileName;   // name the attachment is stored under
    std::string url;
    std::string localPath;
};

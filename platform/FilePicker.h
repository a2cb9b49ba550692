#pragma once

#include <string>
#include <vector>

namespace platform {

// Lets the user choose input files. The desktop shell installs one that shows
// its open-file dialog on the user interface's thread (the caller may be a
// worker); the libraries never open a dialog themselves.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // On OK fills the full paths of the chosen files and returns true; on
    // cancel returns false and leaves the list alone.
    virtual bool pick(std::vector<std::wstring>& files) = 0;
};

}  // namespace platform

#pragma once

#include <string>

namespace platform {

// Starting the program when the user logs in, through the freedesktop
// autostart entry "Pellora.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart when that is absolute, else
// ~/.config/autostart). The entry is the user's own: no administrator rights
// are needed. Paths are UTF-8 with "/".
class AutoStart {
public:
    // The entry of the default folder.
    AutoStart();
    // The entry "Pellora.desktop" in `folder`.
    explicit AutoStart(std::string folder);

    static std::string DefaultFolder();
    const std::string& EntryFile() const { return m_file; }

    // True when the entry exists and its Exec line starts `program` (an
    // absolute path).
    bool IsEnabledFor(const std::string& program) const;
    // Makes the entry start `program`; an entry that already starts it is
    // left untouched. Written through a temporary file and a rename, the
    // folder made when missing. False, with a reason in `error`, when the
    // entry cannot be written.
    bool Enable(const std::string& program, std::string* error = nullptr);
    // Removes the entry; true when it is gone (also when there was none).
    bool Disable(std::string* error = nullptr);

    // The desktop entry that starts `program`.
    static std::string EntryText(const std::string& program);
    // The program an entry's text starts: the first word of its Exec value
    // with the entry's quoting and escapes undone; "" without one.
    static std::string ProgramOf(const std::string& entryText);
    // `program` as the first word of an Exec value: quoted when it holds a
    // character the desktop-entry rules reserve, with "%" doubled.
    static std::string QuoteExec(const std::string& program);

private:
    std::string m_folder;
    std::string m_file;
};

}  // namespace platform

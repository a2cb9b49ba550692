/*
 * Switches the whole process through a list of locales, skipping those that cannot be set, and
 * copies the old name first because later setlocale calls may overwrite it.
 */
#include "auditcore/testsupport/TestLocale.h"

#include <clocale>
#include <cstdlib>
#include <string>

int ForEachTestLocale(const char* localeDir, const std::function<void(const char* name)>& check) {
    setenv("LOCPATH", localeDir, 1);
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    int tried = 0;
    for (const char* name : {"de_DE.UTF-8", "tr_TR.UTF-8"}) {
        if (!std::setlocale(LC_ALL, name)) continue;
        ++tried;
        check(name);
    }
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    return tried;
}

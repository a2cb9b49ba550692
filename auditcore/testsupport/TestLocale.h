#pragma once

#include <functional>

// Runs the check under each test locale that can be set (de_DE.UTF-8 with its
// decimal comma, tr_TR.UTF-8 with its dotted and dotless i), the locales of
// the build tree first, and restores the process locale afterwards. Returns
// how many locales were tried; callers skip with a message at 0.
int ForEachTestLocale(const char* localeDir, const std::function<void(const char* name)>& check);

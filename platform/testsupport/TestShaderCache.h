#pragma once

#include <stdlib.h>

// The drawing tests compile the same shaders in every GL context they make,
// which took about half of their CPU time. The test command names one shader
// cache folder in the build tree for the whole run (MESA_SHADER_CACHE_DIR),
// which every test program then uses; without one the cache stays off, so
// that a test run by hand writes nothing outside its own folders.
namespace platform::testing {

// "false" when a shader cache folder is named, else "true": the value of
// MESA_SHADER_CACHE_DISABLE for a test or a program that a test starts.
inline const char* TestShaderCacheDisable() {
    const char* dir = getenv("MESA_SHADER_CACHE_DIR");
    return dir && *dir ? "false" : "true";
}

// Turns the shader cache of this process on or off as above.
inline void UseTestShaderCache() { setenv("MESA_SHADER_CACHE_DISABLE", TestShaderCacheDisable(), 1); }

}  // namespace platform::testing

#pragma once

// Folders the tests read from or write to (the source tree, the public test
// data, the build tree and folders inside it), looked up by key at run time.
// The paths are compiled into one small generated file of each build tree,
// never into the test sources' command lines, so the same test sources
// compile to the same objects in every clone and the compiler cache reuses
// them.
const char* PelloraTestPath(const char* key);

#define PELLORA_TEST_PATH(key) PelloraTestPath(#key)

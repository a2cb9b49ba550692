#pragma once

#include <filesystem>
#include <string>

#include "boardkit/model/ZrStringUtil.h"
#include "platform/testsupport/TestTempDir.h"

// A temporary job folder, removed with the object.
class TestJobDir : public platform::testing::TestTempDir {
public:
    TestJobDir() : TestTempDir("pellora_odb") {}
    std::wstring Wide() const { return ZrStringToWString(Path()); }
    const std::filesystem::path& Root() const { return path(); }
};

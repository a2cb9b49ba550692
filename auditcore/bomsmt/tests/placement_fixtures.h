#pragma once

#include <string>

#include "auditcore/bomsmt/tests/bom_sheet_fixtures.h"
#include "boardkit/model/ZrStringUtil.h"

// Shared by the placement reader tests: the BOM tests' fresh folder, with
// files written as bytes and named by wide path.
namespace placement_test {

class PlacementFolder : public bom_sheet_test::Folder {
public:
    std::wstring Write(const std::string& name, const std::string& bytes) const {
        bom_sheet_test::WriteBytes(Path(name), bytes);
        return ZrStringToWString(Path(name));
    }
};

}  // namespace placement_test

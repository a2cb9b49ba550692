/*
 * Provides the overlay workspace that the drawing checks paint into and turns the painted segments
 * back into boxes. A global test environment first redirects the home and XDG folders to a
 * temporary one, so workspaces must be created inside tests and not during static initialization.
 * The constructor creates the workspace and gives its view a size; the destructor releases it.
 */
#include "overlay_workspace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/ViewHost.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

// The workspace keeps its settings under the user's folders: a private home
// keeps the test away from the real one.
class HomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = std::make_unique<platform::testing::TestTempDir>("pellora-checks");
        const std::string home = m_home->Path();
        // The final argument 1 makes setenv replace a value that is already set; otherwise the
        // user's real folders would stay in effect.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    }
    void TearDown() override { m_home.reset(); }

private:
    std::unique_ptr<platform::testing::TestTempDir> m_home;
};

// Registration happens during static initialization, ahead of the test run. GoogleTest takes
// ownership of the environment, so it must not be deleted here.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

}  // namespace

OverlayWorkspace::OverlayWorkspace() : ws(ZrWorkspace::Create()) {
    ws->MsgWndProc(platform::ViewEvent::Sized(400, 300));
}

OverlayWorkspace::~OverlayWorkspace() {
    ws->Release();
}

std::vector<BoundBox> OverlayWorkspace::Outlines() const {
    std::vector<BoundBox> boxes;
    ZrSpirit* spirit = ws->GetSpirit();
    if (!spirit) {
        ADD_FAILURE() << "no overlay";
        return boxes;
    }
    std::vector<ZrGeo*> geos;
    spirit->GetGeoShps(geos);
    EXPECT_EQ(geos.size() % 4, 0u);
    // The bound i + 3 stops before an incomplete group, so a count that is no multiple of four
    // fails the expectation above without reading past the end.
    for (std::size_t i = 0; i + 3 < geos.size(); i += 4) {
        BoundBox box;
        for (std::size_t k = i; k < i + 4; ++k) {
            auto* seg = dynamic_cast<ZrGeoSeg*>(geos[k]);
            if (!seg) {
                ADD_FAILURE() << "overlay marker " << k << " is no segment";
                return boxes;
            }
            EXPECT_DOUBLE_EQ(seg->GetHalfWidth(), SingleCheck::kOutlineHalfWidth);
            // Only the end points are combined, so the box is the outlined area itself, without
            // the width of the line drawn around it.
            box.Combine(seg->GetStartPoint().x, seg->GetStartPoint().y);
            box.Combine(seg->GetEndPoint().x, seg->GetEndPoint().y);
        }
        boxes.push_back(box);
    }
    return boxes;
}

#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "geometry/AcGePoint2d.h"
#include "geometry/ZrSampleCallback.h"
#include "geometry/ZrTolerance.h"
#include "geometry/testsupport/TestMath.h"

namespace curve_test {

using pellora_test::kPi;

// The two global tolerances that occur in use: the engine defaults and the
// values every job sets.
struct GlobalTol {
    const char* name;
    double equalPoint;
    double equalVector;
};
inline void PrintTo(const GlobalTol& t, std::ostream* os) {
    *os << t.name;
}
inline const GlobalTol kGlobalTols[] = {{"Default", 1e-8, 1e-7}, {"Job", 2.54e-4, 1e-5}};

// Runs each test once per global tolerance and restores the global after.
class UnderGlobalTol : public ::testing::TestWithParam<GlobalTol> {
protected:
    void SetUp() override {
        saved_ = ZrGeoLib::g_tol;
        ZrGeoLib::g_tol.SetEqualPoint(GetParam().equalPoint);
        ZrGeoLib::g_tol.SetEqualVector(GetParam().equalVector);
    }
    void TearDown() override { ZrGeoLib::g_tol = saved_; }
    double E() const { return GetParam().equalPoint; }
    double V() const { return GetParam().equalVector; }

private:
    ZrTolerance saved_;
};

inline std::string TolName(const ::testing::TestParamInfo<GlobalTol>& info) {
    return info.param.name;
}

inline ::testing::AssertionResult PointNear(const AcGePoint2d& p, double x, double y, double eps = 1e-12) {
    if (std::fabs(p.x - x) <= eps && std::fabs(p.y - y) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") is not within " << eps << " of (" << x
                                         << ", " << y << ")";
}

// Sinks that keep every sample point in order.
struct XYRecorder : ZrSampleXY {
    std::vector<AcGePoint2d> pts;
    void OnSample(const double& x, const double& y) override { pts.emplace_back(x, y); }
};
struct PointRecorder : ZrSamplePoint {
    std::vector<AcGePoint2d> pts;
    void OnSample(const AcGePoint2d& p) override { pts.push_back(p); }
};

}  // namespace curve_test

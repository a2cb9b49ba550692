// The impedance calculation of the service, asked through the desktop's own
// client: forward rows of a single line and a pair, the three inverse
// kinds, a target out of reach, a field out of bounds and a request whose
// signature does not match.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZrNetConnect.h"
#include "programs/service/impedance/LineImpedance.h"
#include "programs/service/tests/service_process.h"

namespace {

// A 127 um trace (110 um at the top) on 100 um of FR-4 under solder mask.
ImpedanceCalcParameters OuterRow() {
    ImpedanceCalcParameters p;
    p.structureCode = 1;
    p.W1 = 0.127;
    p.W2 = 0.110;
    p.T1 = 0.035;
    p.H1 = 0.1;
    p.Er1 = 4.2;
    p.C1 = 0.0203;
    p.C2 = 0.0152;
    p.C3 = 0.0203;
    p.CEr = 3.5;
    p.S1 = 0.15;
    p.D1 = 0.15;
    return p;
}

impedance::Geometry OuterGeometry(int code) {
    impedance::Geometry g;
    g.structure = static_cast<impedance::Structure>(code);
    g.W1 = 127;
    g.W2 = 110;
    g.T1 = 35;
    g.H1 = 100;
    g.Er1 = 4.2;
    g.C1 = 20.3;
    g.C2 = 15.2;
    g.C3 = impedance::IsDifferential(g.structure) ? 20.3 : 0;
    g.CEr = 3.5;
    g.S1 = impedance::IsDifferential(g.structure) ? 150 : 0;
    g.D1 = impedance::IsCoplanar(g.structure) ? 150 : 0;
    return g;
}

class ServiceImpedance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Net();  // made first: its construction parametrises the client
        QDir().mkpath(AppDir());
        ServiceClientSettings::Instance().SetAppDir(AppDir().toStdString());
        ASSERT_TRUE(m_service.Start()) << m_service.Process().readAllStandardError().toStdString();
        QFile ini(AppDir() + "/DataTransManagement.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[service]\napi_host=" + m_service.HttpBase() + "\n").toUtf8());
    }
    void TearDown() override {
        ServiceState::Instance().SetImpedanceSignKey(service_settings::kImpedanceSignDefault);
        ServiceClientSettings::Instance().SetAppDir(std::string());
    }
    static ZrNetConnect* Net() { return ZrNetConnect::GetInstance(); }
    QString AppDir() const { return m_dir.path() + "/app"; }
    int Forward(const ImpedanceCalcParameters& p, QString& message, double& z) {
        return Net()->CalculationImpedance(p, net_facade_settings::ImpedanceUrl(), message, z);
    }
    int Inverse(const ImpedanceCalcParameters& p, QString& message, QVector<double>& values) {
        return Net()->CalculationImpedanceInverse(p, net_facade_settings::ImpedanceUrl(), message, values);
    }

    QTemporaryDir m_dir;
    ServiceProcess m_service{m_dir.path() + "/service"};
};

}  // namespace

TEST_F(ServiceImpedance, ForwardRowsCarryTheSolversFigure) {
    for (int code : {1, 3, 6}) {
        ImpedanceCalcParameters p = OuterRow();
        p.structureCode = code;
        QString message;
        double z = 0;
        ASSERT_EQ(Forward(p, message, z), 0) << message.toStdString();
        // The reply holds four decimals.
        EXPECT_NEAR(z, impedance::SolveLine(OuterGeometry(code)).Impedance(), 6e-5) << code;
    }
}

TEST_F(ServiceImpedance, InverseKindsAnswerInMillimetres) {
    struct Case {
        int code, kind;
        double target;
        int count;
    } cases[] = {{1, 1, 50, 2}, {3, 3, 100, 1}, {5, 4, 52, 1}};
    for (const Case& c : cases) {
        ImpedanceCalcParameters p = OuterRow();
        p.structureCode = c.code;
        p.inverseTarget = c.kind;
        p.target = c.target;
        QString message;
        QVector<double> values;
        ASSERT_EQ(Inverse(p, message, values), 0) << message.toStdString();
        ASSERT_EQ(values.size(), c.count);
        // The length found gives the target back when solved forward.
        ImpedanceCalcParameters back = p;
        (c.kind == 1 ? back.W1 : c.kind == 3 ? back.S1 : back.D1) = values[0];
        if (c.kind == 1) {
            EXPECT_NEAR(values[0] - values[1], p.W1 - p.W2, 1e-6);  // W2 keeps the etch allowance
            back.W2 = values[1];
        }
        double z = 0;
        ASSERT_EQ(Forward(back, message, z), 0);
        // The lengths come back with four decimals of a micrometre.
        EXPECT_NEAR(z, c.target, 0.02) << c.code;
    }
}

TEST_F(ServiceImpedance, RefusalsCarryTheReason) {
    QString message;
    QVector<double> values;
    ImpedanceCalcParameters unreachable = OuterRow();
    unreachable.inverseTarget = 1;
    unreachable.target = 400;
    EXPECT_EQ(Inverse(unreachable, message, values), 2);
    EXPECT_TRUE(message.startsWith("No trace width W1")) << message.toStdString();
    EXPECT_TRUE(values.isEmpty());

    ImpedanceCalcParameters negative = OuterRow();
    negative.H1 = -0.1;
    double z = -1;
    EXPECT_EQ(Forward(negative, message, z), 1);
    EXPECT_TRUE(message.startsWith("H1 must be more than 0")) << message.toStdString();
    EXPECT_EQ(z, 0);

    ServiceState::Instance().SetImpedanceSignKey("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Forward(OuterRow(), message, z), 1);
    EXPECT_TRUE(message.contains("signature")) << message.toStdString();
}

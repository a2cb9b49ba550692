// A native design opened end to end: the loading thread uploads it through
// the facade, the loopback service converts it (its result names archives of
// a Gerber set, a BOM and a placement file), the client downloads them, the
// facade hands the result to the waiting thread, which opens the Gerber set.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUrl>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/boardview/ZrLoadJobThread.h"
#include "deskshell/net/tests/facade_test_support.h"

namespace {

// A smallest useful set: one trace on each copper side and one drilled hole, each file giving one
// layer. The 2.4 inch format reads X1000 as 0.1 inch and X15000 as 1.5 inch.
void WriteGerberSet(const QString& folder) {
    WriteFileBytes(folder + "/demo.gtl",
                   "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX1000Y1000D02*\nX15000Y1000D01*\nM02*\n");
    WriteFileBytes(folder + "/demo.gbl",
                   "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX1000Y12000D02*\nX15000Y12000D01*\nM02*\n");
    WriteFileBytes(folder + "/demo.drl", "M48\nINCH\nT1C0.0300\n%\nT1\nX0.5Y0.5\nM30\n");
}

class FacadeLoadTest : public FacadeFixture {
protected:
    // The base fixture comes first because logging in needs its facade and services. A failed
    // login ends SetUp, and gtest then skips the test body but still runs TearDown.
    void SetUp() override {
        FacadeFixture::SetUp();
        m_ws = ZrWorkspace::Create();
        m_ws->setWorkSpaceIsActive(true);
        ASSERT_EQ(LogInUser(), 0);
    }
    void TearDown() override {
        // The loading thread was a local of the test and is gone by now, so the facade must let go
        // of its pointer.
        Net()->SetLoadJobThread(nullptr);
        m_ws->Release();
        FacadeFixture::TearDown();
    }
    // The service's answers for the design: upload accepted, and a result
    // with the given Gerber code and the archives served by the kit.
    bool ServeConversion(const QString& design, const char* gerberCode) {
        // The archives are locked with the current service key, so they open only if the download
        // side uses the same key.
        const QString key = QString::fromStdString(ServiceState::Instance().ServiceKey());
        WriteGerberSet(Path("made/gerber"));
        WriteFileBytes(Path("made/bom/bom.csv"), "Designator,Value\nR1,10k\n");
        WriteFileBytes(Path("made/coord/pos.txt"), "R1 1.0 2.0 0 T\n");
        QDir().mkpath(Path("served"));
        // Returns false before any answer is set up if an archive cannot be made; the tests then
        // skip instead of failing.
        for (const char* kind : {"gerber", "bom", "coord"})
            if (!ZipWithPassword(Path("made/") + kind, Path("served/") + kind + ".zip", key)) return false;
        m_http.ServeFolder("/results", Path("served"));
        AcceptUploads();
        ResultMessage message;
        message.token = "TOKEN-F";
        // The result names its design by the MD5 of the file, which ties it to the upload.
        message.md5 = ZrNetConnect::GetFileMd5(design).toStdString();
        message.gerberresult = gerberCode;
        message.bomresult = message.coordresult = "0";
        message.gerberurl = (m_http.BaseUrl() + "/results/gerber.zip").toStdString();
        message.bomurl = (m_http.BaseUrl() + "/results/bom.zip").toStdString();
        message.coordurl = (m_http.BaseUrl() + "/results/coord.zip").toStdString();
        m_dispatch.SetAnswer("GetTransResultRequest", message.ToJson());
        return true;
    }
    // No current job counts as zero layers, so a design that opened nothing needs no separate
    // check.
    int LayerCount() const {
        ZrJob* job = m_ws->GetCurJob();
        return job ? static_cast<int>(job->GetLayers().size()) : 0;
    }

    ZrWorkspace* m_ws = nullptr;
};

}  // namespace

TEST_F(FacadeLoadTest, AConvertedDesignOpensItsGerberSet) {
    // Filler bytes are enough, since the loopback service never converts anything and answers with
    // the prepared result.
    const QString design = WriteDesign("board.PcbDoc", QByteArray(3000, '\x02'));
    if (!ServeConversion(design, "0")) GTEST_SKIP() << "zip is not installed";
    ZrLoadJobThread thread;
    thread.workspace = m_ws;
    thread.urls = {QUrl::fromLocalFile(design)};
    // The thread is registered and both spies are connected before the start, so neither the
    // result nor an early signal can be missed.
    Net()->SetLoadJobThread(&thread);
    QSignalSpy listed(&thread, &ZrLoadJobThread::UpdatePCBFileList);
    QSignalSpy codes(&thread, &ZrLoadJobThread::ConvertCount);
    thread.start();
    ASSERT_TRUE(WaitUntil([&] { return thread.isFinished(); }, 60000));
    thread.wait();
    ASSERT_EQ(codes.count(), 2);
    EXPECT_EQ(codes[0][0].toInt(), 0);  // the upload
    EXPECT_EQ(codes[1][0].toInt(), 0);  // the conversion result
    EXPECT_EQ(LayerCount(), 3);
    ASSERT_EQ(listed.count(), 1);
    // The fourth argument lists the unpacked folders in a fixed order: Gerber, BOM, placement.
    const QStringList places = listed[0][3].toStringList();
    ASSERT_EQ(places.size(), 3);
    EXPECT_TRUE(QFileInfo::exists(places[0] + "/demo.gtl"));
    EXPECT_TRUE(QFileInfo::exists(places[1] + "/bom.csv"));
    EXPECT_TRUE(QFileInfo::exists(places[2] + "/pos.txt"));
}

TEST_F(FacadeLoadTest, AFailedConversionOpensNothing) {
    const QString design = WriteDesign("failed.PcbDoc", QByteArray(3000, '\x03'));
    // Only the Gerber code fails here; the BOM and placement codes stay "0" and their archives are
    // served. The failed Gerber code alone must stop the opening, and it reaches ConvertCount
    // unchanged.
    if (!ServeConversion(design, "-76")) GTEST_SKIP() << "zip is not installed";
    ZrLoadJobThread thread;
    thread.workspace = m_ws;
    thread.urls = {QUrl::fromLocalFile(design)};
    Net()->SetLoadJobThread(&thread);
    QSignalSpy codes(&thread, &ZrLoadJobThread::ConvertCount);
    thread.start();
    ASSERT_TRUE(WaitUntil([&] { return thread.isFinished(); }, 60000));
    thread.wait();
    ASSERT_EQ(codes.count(), 2);
    EXPECT_EQ(codes[1][0].toInt(), -76);
    EXPECT_EQ(LayerCount(), 0);
}

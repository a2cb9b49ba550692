#include <gtest/gtest.h>

#include "auditcore/framework/AuditResultInfo.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "fetchagent/ClientLoadFile.h"
#include "fetchagent/CurlTransfer.h"
#include "fetchagent/tests/fetch_job_fixture.h"

namespace {

using namespace fetchtest;
using netkit::HttpReply;

constexpr const char* kTopGerber =
    "G04 handwritten top copper*\n%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.2*%\n%ADD11R,1.0X0.5*%\n"
    "D10*\nX0Y0D02*\nX100000Y0D01*\nX100000Y50000D01*\nX0Y50000D01*\nD11*\nX50000Y25000D03*\n"
    "X20000Y25000D03*\nM02*\n";
constexpr const char* kBottomGerber =
    "G04 handwritten bottom copper*\n%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.3*%\n"
    "D10*\nX0Y0D02*\nX0Y50000D01*\nX100000Y50000D02*\nX100000Y0D01*\nM02*\n";
constexpr const char* kDrill = "M48\nMETRIC,TZ\nT1C0.8\nT2C1.2\n%\nT1\nX5.0Y2.5\nX7.5Y2.5\nT2\nX2.0Y2.0\nM30\n";

HttpReply Answer(const std::string& body, int status = 200) {
    HttpReply r;
    r.status = status;
    r.body = QByteArray::fromStdString(body);
    return r;
}

struct JobDeleter {
    void operator()(ZrJob* job) const {
        ReleaseJobAuditResult(job);
        job->Release();
    }
};
using JobPtr = std::unique_ptr<ZrJob, JobDeleter>;

// A handwritten two-copper-layer and drill set, prepared once per test by
// the report driver and served under /files; the job service answers on
// /cam/queryResult.
class ClientLoadTest : public FetchTest {
protected:
    void SetUp() override {
        FetchTest::SetUp();
        const fs::path source = root / "source";
        WriteBytes(source / "top.gtl", kTopGerber);
        WriteBytes(source / "bottom.gbl", kBottomGerber);
        WriteBytes(source / "board.drl", kDrill);
        files = {"board.drl", "bottom.gbl", "top.gtl"};
        ASSERT_TRUE(PrepareJob(source, files, root / "work", prepared));
        server.ServeFolder("/files", QString::fromStdString(prepared.served.string()));
        WriteConfig("domainUrl=" + base + "\nthreadCount=5\n");
        SetQuery("job-1", prepared.layers);
    }
    void TearDown() override {
        ClientLoadFile::SetServiceAddress("");
        FetchTest::TearDown();
    }

    void WriteConfig(const std::string& body) { WriteBytes(program / "clientConfig.ini", "[Client]\n" + body); }
    void SetQuery(const std::string& key, const std::vector<std::string>& names,
                  const std::string& resultName = "result.zip") {
        server.SetReply("/cam/queryResult", Answer(QueryReply(key, base + "/files", resultName, names)));
    }
    int Load(ZrJob* job, std::string& error, const char* parameter = "\"x key=1&sign=2\"") {
        ClientLoadFile loader;
        loader.SetParam(job, parameter);
        const int result = loader.StartWork();
        error = loader.GetErrMessage();
        return result;
    }
    // The loaded job against the intake and a plain reading of the set.
    void ExpectAsDirectImport(ZrJob* loaded) {
        JobPtr intake(ImportSet(root / "source", files));
        JobPtr plain(ReadFilesPlain(root / "source", files));
        ASSERT_TRUE(intake);
        ExpectSameLayers(loaded, intake.get(), plain.get());
    }
    fs::path JobFolder(const std::string& key = "job-1") const { return program / "cache" / key; }

    std::vector<std::string> files;
    PreparedJob prepared;
};


TEST(FetchNames, SplitOnDoubleQuestionMark) {
    struct Case {
        const char* list;
        std::vector<std::string> names;
    };
    const Case cases[] = {{"a??b", {"a", "b"}},         {"a??", {"a", ""}}, {"??a", {"", "a"}}, {"a", {"a"}},
                          {"", {}},                      {"??", {"", ""}},   {"a?b", {"a?b"}},  {"a???b", {"a", "?b"}},
                          {"x.zip??y.zip??", {"x.zip", "y.zip", ""}}};
    for (const Case& c : cases) {
        std::vector<std::string> names{"kept"};
        fetchagent::SplitNameList(c.list, "??", names);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.names.begin(), c.names.end());
        EXPECT_EQ(names, expected) << c.list;
    }
}

TEST(FetchNames, SafeLocalNames) {
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/abs", "x/"}) EXPECT_FALSE(fetchagent::IsSafeLocalName(bad)) << bad;
    for (const char* good : {"a", "a.b.zip", "...", "..a", "job-1", "层.gbr"}) EXPECT_TRUE(fetchagent::IsSafeLocalName(good)) << good;
}

TEST(FetchNames, WorkerCountSetting) {
    const std::pair<const char*, int> cases[] = {{"", 5},   {"0", 5},     {"-4", 5},  {"abc", 5}, {"1", 1},
                                                 {"8", 8}, {"32", 32}, {"33", 32}, {"1000", 32}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(fetchagent::WorkerCountSetting(text), expected) << text;
}

// The whole load: the query as the parameter text gives it, the job named
// after its key with its result attached, and every layer equal to a direct
// import of the same files.
TEST_F(ClientLoadTest, LoadEqualsDirectImport) {
    JobPtr job(ZrJob::Create());
    ClientLoadFile loader;
    int done = -1, total = -1;
    loader.GetFileNum(done, total);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(total, 100);
    loader.SetParam(job.get(), "\"x key=1&sign=2\"");
    ASSERT_EQ(loader.StartWork(), 0) << loader.GetErrMessage();
    EXPECT_STREQ(loader.GetErrMessage(), "");
    loader.GetFileNum(done, total);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(total, 3);

    EXPECT_EQ(server.Requests().front().target, "/cam/queryResult?key=1&sign=2");
    EXPECT_STREQ(job->GetJobName(), L"job-1");
    _variant_t value;
    ASSERT_TRUE(job->GetObjectAttribute() && job->GetObjectAttribute()->GetValue(kJobAuditResultKey, value));
    const auto* result = value.GetPointerAs<AuditResultInfo>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->job, job.get());
    EXPECT_TRUE(result->root.isMember(WideToJsonText(L"层信息")));

    ExpectAsDirectImport(job.get());
    for (const std::string& layer : prepared.layers) EXPECT_TRUE(fs::exists(JobFolder() / layer)) << layer;
}

// A second load fetches the result again but no layer file whose local copy
// has its digest; a changed local copy is fetched again. Loading into the
// same job replaces the attached result.
TEST_F(ClientLoadTest, SecondLoadReusesLayerFilesWithTheirDigest) {
    JobPtr first(ZrJob::Create());
    std::string error;
    ASSERT_EQ(Load(first.get(), error), 0) << error;
    EXPECT_EQ(RequestsUnder(server, "/files/result.zip"), 1);
    EXPECT_EQ(RequestsUnder(server, "/files/"), 4);

    WriteBytes(JobFolder() / "top.gtl.zip", "changed locally");
    JobPtr second(ZrJob::Create());
    ASSERT_EQ(Load(second.get(), error), 0) << error;
    EXPECT_EQ(RequestsUnder(server, "/files/result.zip"), 2);
    EXPECT_EQ(RequestsUnder(server, "/files/top.gtl.zip"), 2);
    EXPECT_EQ(RequestsUnder(server, "/files/"), 6);
    ExpectAsDirectImport(second.get());

    JobPtr third(ZrJob::Create());
    ASSERT_EQ(Load(third.get(), error), 0) << error;
    EXPECT_EQ(RequestsUnder(server, "/files/"), 7);
}

TEST_F(ClientLoadTest, ConfigurationErrorsSendNothing) {
    const std::string cases[] = {"", "domainUrl=\n", "threadCount=3\n"};
    for (const std::string& body : cases) {
        WriteConfig(body);
        JobPtr job(ZrJob::Create());
        std::string error;
        EXPECT_EQ(Load(job.get(), error), 1);
        EXPECT_EQ(error, "读配置文件出错") << body;
    }
    fs::remove(program / "clientConfig.ini");
    JobPtr job(ZrJob::Create());
    std::string error;
    EXPECT_EQ(Load(job.get(), error), 1);
    EXPECT_EQ(error, "读配置文件出错");
    EXPECT_TRUE(server.Requests().isEmpty());
}

// The settings file names port 0 (a service that picks its port); the run
// names the port it got, until the run's address is taken back.
TEST_F(ClientLoadTest, TheJobServiceSetForTheRunIsAskedInsteadOfTheFiles) {
    WriteConfig("domainUrl=http://127.0.0.1:0\nthreadCount=5\n");
    ClientLoadFile::SetServiceAddress(base);
    EXPECT_EQ(ClientLoadFile::ServiceAddress(), base);
    EXPECT_EQ(ClientLoadFile::ConfiguredServiceAddress(), "http://127.0.0.1:0");
    JobPtr job(ZrJob::Create());
    std::string error;
    EXPECT_EQ(Load(job.get(), error), 0) << error;
    ExpectAsDirectImport(job.get());

    ClientLoadFile::SetServiceAddress("");
    EXPECT_EQ(ClientLoadFile::ServiceAddress(), "http://127.0.0.1:0");
    const int asked = server.Requests().size();
    JobPtr again(ZrJob::Create());
    EXPECT_EQ(Load(again.get(), error), 1);
    EXPECT_EQ(server.Requests().size(), asked);
}

TEST_F(ClientLoadTest, ParameterWithoutKeyOrSignSendsNothing) {
    for (const char* parameter : {"\"key=1\"", "\"sign=2\"", "", "\"KEY=1&SIGN=2\""}) {
        JobPtr job(ZrJob::Create());
        std::string error;
        EXPECT_EQ(Load(job.get(), error, parameter), 1);
        EXPECT_EQ(error, "非法命令行") << parameter;
    }
    EXPECT_TRUE(server.Requests().isEmpty());
}

// Replies that are no usable answer: every one is the query's failure, and
// no jsoncpp exception escapes.
TEST_F(ClientLoadTest, UnusableRepliesFailTheQuery) {
    const char* bodies[] = {"{\"code\":0,\"data\":{}}", "{\"data\":{\"uniqueKey\":\"k\"}}", "not json at all",
                            "{\"code\":{}}",            "{\"code\":\"1\"}",              "{\"code\":1,\"data\":\"x\"}",
                            "[1,2]",                    "{\"code\":1,\"data\":{\"uniqueKey\":5}}",
                            "{\"code\":1,\"data\":{\"gerberNameList\":[\"a\"]}}", "{\"code\":1,"};
    for (const char* body : bodies) {
        server.SetReply("/cam/queryResult", Answer(body));
        JobPtr job(ZrJob::Create());
        std::string error;
        EXPECT_EQ(Load(job.get(), error), 1) << body;
        EXPECT_EQ(error, "http请求查询参数失败") << body;
    }
    server.SetReply("/cam/queryResult", Answer(QueryReply("job-1", base + "/files", "result.zip", {}), 500));
    JobPtr job(ZrJob::Create());
    std::string error;
    EXPECT_EQ(Load(job.get(), error), 1);
    EXPECT_EQ(error, "http请求查询参数失败");
    EXPECT_FALSE(fs::exists(program / "cache"));
}

TEST_F(ClientLoadTest, ResultFileFailures) {
    struct Case {
        std::string served;  // empty: not served (404)
        const char* expected;
    };
    const std::string notJson = Packed("{ this is not json");
    const Case cases[] = {{"", "下载结果文件失败HTTP 404"},
                          {"plain bytes, not packed", "结果文件下载失败"},
                          {notJson, "结果文件格式不对"}};
    for (const Case& c : cases) {
        if (!c.served.empty())
            WriteBytes(prepared.served / "result.zip", c.served);
        else
            fs::remove(prepared.served / "result.zip");
        JobPtr job(ZrJob::Create());
        std::string error;
        EXPECT_EQ(Load(job.get(), error), 1);
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(job->GetObjectAttribute(), nullptr);
        EXPECT_EQ(RequestsUnder(server, "/files/top"), 0);
    }
}

// One missing file among five: the other four become layers and the load
// fails with the download text; a name without a layer record is fetched
// and fails to import; the empty name of a trailing "??" fails to download.
TEST_F(ClientLoadTest, FailingFilesLeaveTheOthersLoaded) {
    WriteBytes(prepared.served / "extra.gbr.zip", Packed(kTopGerber));
    std::vector<std::string> names = prepared.layers;
    names.push_back("extra.gbr.zip");
    names.push_back("missing.gbr.zip");
    SetQuery("job-1", names);
    JobPtr job(ZrJob::Create());
    std::string error;
    EXPECT_EQ(Load(job.get(), error), 1);
    EXPECT_TRUE(error == "gerber文件下载失败" || error == "gerber文件解析失败") << error;
    EXPECT_EQ(Summaries(job.get()).size(), 3u);
    EXPECT_EQ(RequestsUnder(server, "/files/extra.gbr.zip"), 1);

    struct Case {
        std::vector<std::string> extra;
        const char* expected;
    };
    const Case cases[] = {{{"missing.gbr.zip"}, "gerber文件下载失败"},
                          {{"extra.gbr.zip"}, "gerber文件解析失败"},
                          {{""}, "gerber文件下载失败"}};
    for (const Case& c : cases) {
        std::vector<std::string> list = prepared.layers;
        list.insert(list.end(), c.extra.begin(), c.extra.end());
        SetQuery("job-1", list);
        JobPtr again(ZrJob::Create());
        EXPECT_EQ(Load(again.get(), error), 1);
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(Summaries(again.get()).size(), 3u);
    }
}

// A served file that does not match the digest its record gives is not
// read as the layer.
TEST_F(ClientLoadTest, DownloadNotMatchingItsDigestFails) {
    WriteBytes(prepared.served / "top.gtl.zip", Packed(kBottomGerber));
    JobPtr job(ZrJob::Create());
    std::string error;
    EXPECT_EQ(Load(job.get(), error), 1);
    EXPECT_EQ(error, "gerber文件下载失败");
    EXPECT_EQ(Summaries(job.get()).size(), 2u);
}

// A layer file whose server stalls after the first byte ends by the
// download's low-speed limit: the load returns with the download failure
// instead of waiting forever, and the other files are layers.
TEST_F(ClientLoadTest, StalledLayerFileEndsTheWait) {
    HttpReply stall;
    stall.behaviour = HttpReply::Behaviour::Progress;
    stall.body = QByteArray(4096, 's');
    server.SetReply("/files/top.gtl.zip", stall);
    // The program's 60 s low-speed limit, shortened so the test does not
    // wait it out, yet long enough that the other files' transfers, served
    // at once, never come near it on a loaded machine.
    const CurlLimits saved = GetCurlLimits();
    CurlLimits shorter = saved;
    shorter.lowSpeedSeconds = 8;
    SetCurlLimits(shorter);
    JobPtr job(ZrJob::Create());
    ClientLoadFile loader;
    loader.SetParam(job.get(), "\"key=1&sign=2\"");
    const int started = loader.StartWork();
    SetCurlLimits(saved);
    EXPECT_EQ(started, 1);
    EXPECT_STREQ(loader.GetErrMessage(), "gerber文件下载失败");
    int done = 0, total = 0;
    loader.GetFileNum(done, total);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(Summaries(job.get()).size(), 2u);
    EXPECT_FALSE(fs::exists(JobFolder() / "top.gtl.zip"));
    EXPECT_FALSE(fs::exists(JobFolder() / "top.gtl.zip.part"));
}

TEST_F(ClientLoadTest, EmptyListGivesNoLayers) {
    SetQuery("job-1", {});
    JobPtr job(ZrJob::Create());
    ClientLoadFile loader;
    loader.SetParam(job.get(), "\"key=1&sign=2\"");
    ASSERT_EQ(loader.StartWork(), 0) << loader.GetErrMessage();
    int done = -1, total = -1;
    loader.GetFileNum(done, total);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(total, 0);
    EXPECT_TRUE(job->GetLayers().empty());
    EXPECT_EQ(job->GetWorkStep(), nullptr);
}

// One worker appends in name order; many workers on a job without a step
// make exactly one work step.
TEST_F(ClientLoadTest, WorkerCountAndStepCreation) {
    WriteConfig("domainUrl=" + base + "\nthreadCount=1\n");
    JobPtr single(ZrJob::Create());
    std::string error;
    ASSERT_EQ(Load(single.get(), error), 0) << error;
    std::vector<std::wstring> oldNames;
    for (ZrLayer* layer : single->GetLayers()) oldNames.push_back(layer->GetOldName());
    EXPECT_EQ(oldNames, (std::vector<std::wstring>{L"board.drl", L"bottom.gbl", L"top.gtl"}));

    WriteConfig("domainUrl=" + base + "\nthreadCount=8\n");
    for (int round = 0; round < 3; ++round) {
        JobPtr job(ZrJob::Create());
        ASSERT_EQ(Load(job.get(), error), 0) << error;
        EXPECT_EQ(job->GetSteps().size(), 1u);
        ASSERT_NE(job->GetWorkStep(), nullptr);
        EXPECT_EQ(job->GetWorkStep()->GetAllLayerref().size(), 3u);
    }
}

// Record fields reach the readers: fileType 3 is read by the Gerber reader,
// and a drill record without digit counts is read with decimal points.
TEST_F(ClientLoadTest, RecordFieldsChooseTheReader) {
    Json::Value root = prepared.root;
    Json::Value& records = root[WideToJsonText(L"层信息")]["LayerInfo"];
    for (Json::Value& record : records) {
        if (record["oldName"].asString() == "top.gtl") record["fileFormat"]["fileType"] = 3;
        if (record["oldName"].asString() == "board.drl") {
            record["fileFormat"]["interBit"] = 0;
            record["fileFormat"]["decimalBit"] = 0;
        }
    }
    ServeResult(prepared, root);
    JobPtr job(ZrJob::Create());
    std::string error;
    ASSERT_EQ(Load(job.get(), error), 0) << error;
    ExpectAsDirectImport(job.get());
    for (ZrLayerref* ref : job->GetWorkStep()->GetAllLayerref()) {
        const std::wstring oldName = ref->GetLayer()->GetOldName();
        if (oldName == L"top.gtl") {
            EXPECT_EQ(ref->GetFileFormat()->GetFileType(), FILE_RS274D);
        }
        if (oldName == L"board.drl") {
            EXPECT_TRUE(ref->GetFileFormat()->IsDecimal());
        }
    }
}

// Names from the reply never lead outside the job's folder in the cache.
TEST_F(ClientLoadTest, UnsafeServerNamesStayInsideTheCache) {
    struct Case {
        std::string key;
        std::string resultName;
        std::vector<std::string> layers;
        std::string errorStart;
    };
    const std::vector<Case> cases = {
        {"../x", "result.zip", prepared.layers, "创建目录"},
        {"a/b", "result.zip", prepared.layers, "创建目录"},
        {"a\\b", "result.zip", prepared.layers, "创建目录"},
        {"..", "result.zip", prepared.layers, "创建目录"},
        {"", "result.zip", prepared.layers, "创建目录"},
        {"job-1", "../result.zip", prepared.layers, "下载结果文件失败"},
        {"job-1", "a\\result.zip", prepared.layers, "下载结果文件失败"},
        {"job-1", "result.zip", {"../top.gtl.zip"}, "gerber文件下载失败"},
        {"job-1", "result.zip", {"sub/top.gtl.zip"}, "gerber文件下载失败"},
        {"job-1", "result.zip", {"..\\top.gtl.zip"}, "gerber文件下载失败"},
    };
    for (const Case& c : cases) {
        SetQuery(c.key, c.layers, c.resultName);
        JobPtr job(ZrJob::Create());
        std::string error;
        EXPECT_EQ(Load(job.get(), error), 1) << c.key << " " << c.resultName;
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
    }
    // Only the settings file and the job folder's own files were written.
    for (const auto& entry : fs::recursive_directory_iterator(program)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), program);
        EXPECT_TRUE(rel == "clientConfig.ini" || entry.path().parent_path() == JobFolder()) << rel;
    }
    EXPECT_FALSE(fs::exists(program / "x"));
    EXPECT_FALSE(fs::exists(program / "cache" / "a"));
}

// The real two-layer board, loaded on five workers, equals its direct
// import layer by layer.
TEST_F(ClientLoadTest, RealBoardEqualsDirectImport) {
    const fs::path source = fs::path(PELLORA_TESTDATA_DIR) / "tracespace/packages/fixtures/boards/arduino-uno";
    if (!fs::exists(source)) GTEST_SKIP() << "no test data";
    const std::vector<std::string> real = {"arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.stc",
                                           "arduino-uno.sts", "arduino-uno.plc", "arduino-uno.gko",
                                           "arduino-uno.drd"};
    PreparedJob board;
    ASSERT_TRUE(PrepareJob(source, real, root / "real", board));
    server.ServeFolder("/files", QString::fromStdString(board.served.string()));
    SetQuery("arduino", board.layers);
    JobPtr job(ZrJob::Create());
    std::string error;
    ASSERT_EQ(Load(job.get(), error), 0) << error;
    JobPtr intake(ImportSet(source, real));
    JobPtr plain(ReadFilesPlain(source, real));
    ASSERT_TRUE(intake);
    ExpectSameLayers(job.get(), intake.get(), plain.get());
    EXPECT_EQ(Summaries(job.get()).size(), real.size());
}

}  // namespace

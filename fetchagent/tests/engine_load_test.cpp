/*
 * Runs GcClientLoadFile end to end against a loopback HTTP server and checks the job it fills, the
 * error text it gives and the files it leaves in the cache. SetUp builds one good state: two small
 * Gerber layers, a packed result, an ODB++ archive of the same layers and a query reply that names
 * both by URL. Each fixture test then changes one part, by overwriting a served file or replacing
 * the reply, and calls Load again. Calls in one test share the cache folder, so their order
 * matters wherever the unpacking marker is involved.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "auditcore/framework/AuditResultInfo.h"
#include "auditcore/intake/MD5.h"
#include "boardkit/model/Attribute.h"
#include "fetchagent/GcClientLoadFile.h"
#include "fetchagent/tests/fetch_job_fixture.h"
#include "jobarchive/JobArchive.h"
#include "jobarchive/ODBPacker.h"

namespace {

using namespace fetchtest;
using netkit::HttpReply;

// Format 2.4 in millimetres, so X80000 is 8 mm: two draws, (0,0) to (8,0) to (8,4), and one flash
// at (1,1), with a 0.25 mm round aperture.
constexpr const char* kEngineTop =
    "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.25*%\nD10*\nX0Y0D02*\nX80000Y0D01*\nX80000Y40000D01*\nX10000Y10000D03*\nM02*\n";
constexpr const char* kEngineBottom = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.4*%\nD10*\nX0Y0D02*\nX0Y40000D01*\nM02*\n";

// The audit result is reached through the job, so it has to be released while the job still
// exists. A plain Release in a test would skip that step.
struct EngineJobDeleter {
    void operator()(ZrJob* job) const {
        ReleaseJobAuditResult(job);
        job->Release();
    }
};
using EngineJobPtr = std::unique_ptr<ZrJob, EngineJobDeleter>;

// One ustar header block and the padded data of a plain tar entry.
std::string TarEntry(const std::string& name, const std::string& data) {
    std::string header(512, '\0');
    // At most 99 of the 100 name bytes are filled, so the zero fill always leaves a terminator.
    name.copy(&header[0], std::min<std::size_t>(name.size(), 99));
    std::snprintf(&header[100], 8, "%07o", 0644);
    std::snprintf(&header[108], 8, "%07o", 0);
    std::snprintf(&header[116], 8, "%07o", 0);
    // Eleven octal digits and a zero byte fill the 12-byte size field. It holds the real data
    // length, not the padded one.
    std::snprintf(&header[124], 12, "%011o", static_cast<unsigned>(data.size()));
    std::snprintf(&header[136], 12, "%011o", 0);
    header[156] = '0';
    std::memcpy(&header[257], "ustar", 6);
    std::memcpy(&header[263], "00", 2);
    // The checksum is defined over the header with its own field read as spaces, so the blanks
    // must be in place before summing, and every other field must be final by then.
    std::memset(&header[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    std::snprintf(&header[148], 8, "%06o", sum);
    header[155] = ' ';
    std::string padded = data;
    // Rounds up to whole 512-byte blocks: 7 bytes give 518 / 512 * 512 = 512, and empty data stays
    // empty.
    padded.resize((data.size() + 511) / 512 * 512, '\0');
    return header + padded;
}

// The engine service: its result (made by the report driver), the board as
// an ODB++ archive made by the project's packer, and the query on
// /cam/queryEngineResult.
class EngineLoadTest : public FetchTest {
protected:
    // The base SetUp comes first because it sets the program folder and the server address used
    // below. PrepareJob must precede PackArchive, which copies into the served folder that
    // PrepareJob creates. A failed assertion here keeps the test body from running.
    void SetUp() override {
        FetchTest::SetUp();
        source = root / "source";
        WriteBytes(source / "top.gtl", kEngineTop);
        WriteBytes(source / "bottom.gbl", kEngineBottom);
        files = {"bottom.gbl", "top.gtl"};
        ASSERT_TRUE(PrepareJob(source, files, root / "work", prepared));
        ASSERT_TRUE(PackArchive(files, "board.tgz"));
        server.ServeFolder("/files", QString::fromStdString(prepared.served.string()));
        WriteBytes(program / "clientConfigGc.ini", "[Client]\ndomainUrl=" + base + "\n");
        SetQuery("gc-1", base + "/files/result.zip", base + "/files/board.tgz");
    }

    // Packs the set read by the intake into the served folder under the name.
    bool PackArchive(const std::vector<std::string>& set, const std::string& name) {
        // ImportSet gives null when the files can't be read, which is reported as false so that
        // the caller's assertion fails.
        EngineJobPtr job(ImportSet(source, set));
        if (!job) return false;
        job->SetJobName(L"board");
        const fs::path work = root / "pack";
        // Starts from an empty pack folder, since a test may pack more than once and remains of an
        // earlier run would mix with the new output.
        fs::remove_all(work);
        fs::create_directories(work / "nofonts");
        ODBPacker packer(ZrStringToWString(work.string() + "/"));
        packer.SetProgramFolder((work / "nofonts").string());
        if (packer.PackageAllInfo(job.get()) != PACK_OK) return false;
        fs::copy_file(ZrWStringToString(packer.GetArchivePath()), prepared.served / name,
                      fs::copy_options::overwrite_existing);
        return true;
    }

    // Replaces the whole reply, so the latest call decides what the next Load sees. The local root
    // is the JSON document and hides the fixture's folder of the same name. The id becomes the
    // job's folder name under the cache, and a non-zero code counts as success, as the zero case
    // in QueryFailures shows.
    void SetQuery(const std::string& id, const std::string& resultUrl, const std::string& tgzUrl) {
        Json::Value root;
        root["code"] = 7;
        Json::Value& data = root["data"];
        data["inner_id"] = id;
        data["order_remark"] = "订单备注";
        data["market_remark"] = "market";
        data["customer_require"] = "需求";
        data["attachment_path"] = base + "/attach";
        data["attachment_namelist"] = "a.pdf??b.pdf";
        data["tgz_path"] = tgzUrl;
        data["result_path"] = resultUrl;
        HttpReply reply;
        reply.body = QByteArray::fromStdString(JsonToText(root, JsonLayout::OneLine));
        server.SetReply("/cam/queryEngineResult", reply);
    }

    // Uses a new loader per call, so only the job and the files on disk carry over between loads.
    // The message is copied into the caller's string before the loader goes out of scope. The
    // default parameter includes literal quote characters.
    int Load(ZrJob* job, std::string& error, const char* parameter = "\"key=1&sign=2\"") {
        GcClientLoadFile loader;
        loader.SetParam(job, parameter);
        const int result = loader.StartWork();
        error = loader.GetErrMessage();
        return result;
    }

    // The archive read straight with JobArchive, as the reference.
    ZrJob* ReadArchiveDirectly(const std::string& name) {
        // The caller owns the returned job. A failed Parse is recorded by EXPECT_TRUE, and the job
        // is still returned so that it can be released.
        ZrJob* job = ZrJob::Create();
        const fs::path work = root / "direct";
        fs::remove_all(work);
        JobArchive archive(ZrStringToWString((prepared.served / name).string()), ZrStringToWString(work.string()));
        archive.SetThisJob(job);
        std::atomic<int> done{0}, total{0};
        EXPECT_TRUE(archive.Parse(done, total));
        return job;
    }

    // Summaries sorts by the layers' old names, so equal indexes pair the same layer whatever
    // order each job stores them in. The emptiness check keeps two jobs without layers from
    // passing as equal.
    static void ExpectSameNamesAndCounts(ZrJob* loaded, ZrJob* direct) {
        const auto a = Summaries(loaded);
        const auto b = Summaries(direct);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].name, b[i].name);
            EXPECT_EQ(a[i].features, b[i].features) << ZrWStringToString(a[i].name);
        }
    }

    // Holds only for the id "gc-1" that SetUp puts in the reply.
    fs::path JobFolder() const { return program / "cache" / "gc-1"; }

    fs::path source;
    std::vector<std::string> files;
    PreparedJob prepared;
};

TEST(EngineUrlFileName, TextAfterTheLastSeparator) {
    const std::pair<const char*, const char*> cases[] = {{"http://h/a/b.tgz", "b.tgz"}, {"a\\b\\c.zip", "c.zip"},
                                                         {"http://h/a\\b.zip", "a\\b.zip"}, {"noslash", ""},
                                                         {"http://h/dir/", ""},            {"", ""}};
    for (const auto& [url, name] : cases) EXPECT_EQ(GcClientLoadFile::GetUrlFileName(url), name) << url;
}

// StartWork is made to fail first, so the copy constructor and the assignment are compared after a
// run has set the loader's message.
TEST(EngineLoader, CopiesCarryEveryField) {
    GcClientLoadFile a;
    a.SetParam(nullptr, "\"nothing\"");
    EXPECT_EQ(a.StartWork(), 1);
    GcClientLoadFile b(a);
    EXPECT_STREQ(b.GetErrMessage(), a.GetErrMessage());
    GcClientLoadFile c;
    c = a;
    EXPECT_STREQ(c.GetErrMessage(), a.GetErrMessage());
}

// The load: the result with the three remarks attached to the job, the
// archive read as a direct JobArchive read reads it, and the marker left.
TEST_F(EngineLoadTest, LoadEqualsDirectArchiveRead) {
    EngineJobPtr job(ZrJob::Create());
    std::string error;
    // The text before the space and the surrounding quotes must not reach the server; the next
    // check expects only key=1&sign=2 in the request.
    ASSERT_EQ(Load(job.get(), error, "\"x key=1&sign=2\""), 0) << error;
    EXPECT_EQ(server.Requests().front().target, "/cam/queryEngineResult?key=1&sign=2");
    _variant_t value;
    ASSERT_TRUE(job->GetObjectAttribute() && job->GetObjectAttribute()->GetValue(kJobAuditResultKey, value));
    const auto* result = value.GetPointerAs<AuditResultInfo>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->orderRemark, L"订单备注");
    EXPECT_EQ(result->marketRemark, L"market");
    EXPECT_EQ(result->customerRequire, L"需求");
    EngineJobPtr direct(ReadArchiveDirectly("board.tgz"));
    ExpectSameNamesAndCounts(job.get(), direct.get());
    // The marker holds the MD5 of the downloaded archive, which ties the unpacked folder to that
    // exact file.
    EXPECT_EQ(ReadAll(JobFolder() / "board" / "finish"), MD5().FileToMD5((JobFolder() / "board.tgz").string()));
}

// A second load reads the folder the marker names without unpacking (a
// layer's features removed from that folder stay missing); a changed archive on the
// server is unpacked again.
TEST_F(EngineLoadTest, MarkerSkipsUnpackingUntilTheArchiveChanges) {
    EngineJobPtr first(ZrJob::Create());
    std::string error;
    ASSERT_EQ(Load(first.get(), error), 0) << error;
    const std::size_t layers = Summaries(first.get()).size();
    ASSERT_EQ(layers, 2u);
    // One layer folder of the unpacked job goes.
    fs::path layer;
    // Picks the first folder directly under "layers". Removal waits until the walk is over,
    // because deleting folders during a recursive iteration would disturb the iterator.
    for (const auto& entry : fs::recursive_directory_iterator(JobFolder() / "board"))
        if (layer.empty() && entry.is_directory() && entry.path().parent_path().filename() == "layers")
            layer = entry.path();
    ASSERT_FALSE(layer.empty());
    fs::remove_all(layer);
    EngineJobPtr second(ZrJob::Create());
    ASSERT_EQ(Load(second.get(), error), 0) << error;
    // Counts layers with at least one feature instead of all layers, so a layer still listed after
    // its folder is gone doesn't count: 1 of 2 after the removal, 2 after a new unpacking.
    auto withFeatures = [](ZrJob* job) {
        std::size_t n = 0;
        for (const LayerSummary& layer : Summaries(job)) n += layer.features > 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(withFeatures(second.get()), 1u);

    ASSERT_TRUE(PackArchive({"bottom.gbl", "top.gtl"}, "board.tgz"));
    // The added zero bytes make the digest differ even if packing the same layers again gives
    // identical bytes.
    WriteBytes(prepared.served / "board.tgz", ReadAll(prepared.served / "board.tgz") + std::string(1024, '\0'));
    EngineJobPtr third(ZrJob::Create());
    ASSERT_EQ(Load(third.get(), error), 0) << error;
    EXPECT_EQ(withFeatures(third.get()), 2u);
}

// An archive that is not read leaves no marker, so the next load unpacks
// again; an entry leading out of the job folder writes nothing outside it.
TEST_F(EngineLoadTest, BadArchivesLeaveNoMarker) {
    WriteBytes(prepared.served / "board.tgz", "not an archive");
    EngineJobPtr job(ZrJob::Create());
    std::string error;
    EXPECT_EQ(Load(job.get(), error), 1);
    EXPECT_EQ(error, "tgz文件解析失败");
    EXPECT_FALSE(fs::exists(JobFolder() / "board" / "finish"));

    // Counted from the job's "board" folder, both names lead two levels up, into the cache folder.
    // The 1024 zero bytes are the two empty blocks that end a tar archive.
    WriteBytes(prepared.served / "board.tgz",
               TarEntry("../../escaped.txt", "outside") + TarEntry("job/../../../escaped2.txt", "outside") +
                   std::string(1024, '\0'));
    EngineJobPtr hostile(ZrJob::Create());
    EXPECT_EQ(Load(hostile.get(), error), 1);
    EXPECT_EQ(error, "tgz文件解析失败");
    EXPECT_FALSE(fs::exists(JobFolder() / "board" / "finish"));
    // Walks the whole test folder, so an escaped file is found at any depth, not just where the
    // names point.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().rfind("escaped", 0), std::string::npos) << entry.path();
}

TEST_F(EngineLoadTest, QueryFailures) {
    EngineJobPtr job(ZrJob::Create());
    std::string error;
    // Without sign= the load stops before any request is sent, and the message repeats the
    // parameter with its quotes.
    EXPECT_EQ(Load(job.get(), error, "\"key=1&other=2\""), 1);
    EXPECT_EQ(error, "命令行参数错误\"key=1&other=2\"");
    EXPECT_TRUE(server.Requests().isEmpty());

    HttpReply codeZero;
    codeZero.body = "{\"code\":0,\"data\":{}}";
    server.SetReply("/cam/queryEngineResult", codeZero);
    EXPECT_EQ(Load(job.get(), error), 1);
    EXPECT_EQ(error, "code为0，获取审核参数错误");

    HttpReply failing;
    failing.status = 500;
    server.SetReply("/cam/queryEngineResult", failing);
    // The exact match shows that the message has the address without its query, so the key and
    // sign values don't appear in it.
    EXPECT_EQ(Load(job.get(), error, "\"key=secret&sign=hidden\""), 1);
    EXPECT_EQ(error, "http获取链接错误" + base + "/cam/queryEngineResult");
}

TEST_F(EngineLoadTest, DownloadAndNameFailures) {
    struct Case {
        std::string id, resultUrl, tgzUrl, errorStart;
    };
    // The first two ids hold path separators and fail at folder creation. The next three stop at
    // the result file, the last two at the archive, where a comma follows the message.
    const std::vector<Case> cases = {
        {"../gc", base + "/files/result.zip", base + "/files/board.tgz", "创建目录"},
        {"a\\b", base + "/files/result.zip", base + "/files/board.tgz", "创建目录"},
        {"gc-1", "result.zip", base + "/files/board.tgz", "下载结果文件失败"},
        {"gc-1", base + "/files/..", base + "/files/board.tgz", "下载结果文件失败"},
        {"gc-1", base + "/files/missing.zip", base + "/files/board.tgz", "下载结果文件失败HTTP 404"},
        {"gc-1", base + "/files/result.zip", base + "/files/missing.tgz", "下载结果文件失败HTTP 404,"},
        {"gc-1", base + "/files/result.zip", "board.tgz", "下载结果文件失败,"},
    };
    for (const Case& c : cases) {
        SetQuery(c.id, c.resultUrl, c.tgzUrl);
        EngineJobPtr job(ZrJob::Create());
        std::string error;
        EXPECT_EQ(Load(job.get(), error), 1) << c.id << " " << c.resultUrl;
        // Compares only the start of the message, as its tail varies by case.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
    }
    // Must follow the loop, whose archive cases need a valid result file to get past the first
    // download.
    WriteBytes(prepared.served / "result.zip", "not packed");
    SetQuery("gc-1", base + "/files/result.zip", base + "/files/board.tgz");
    EngineJobPtr job(ZrJob::Create());
    std::string error;
    EXPECT_EQ(Load(job.get(), error), 1);
    EXPECT_EQ(error, "结果文件解压错误" + (JobFolder() / "result.zip").string());
    // This is where "../gc" would land when joined to the cache folder.
    EXPECT_FALSE(fs::exists(program / "gc"));
    EXPECT_FALSE(fs::exists(program / "cache" / "a"));
}

}  // namespace

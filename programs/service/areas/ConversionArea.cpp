// Design conversion: a design file uploaded for conversion, the prepared
// request the desktop forwards ("PcbTransRequest") and its result poll
// ("GetTransResultRequest"). A KiCad board (.kicad_pcb) is plotted by
// KiCad's own plotter, run as a child process with a time limit; every other
// design, or a machine without KiCad, gets code "5" (cannot be converted).
// The result is a zip of the Gerber, drill and netlist files, stored as an
// upload of the account; a failed or timed-out conversion is a result too.
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceText.h"
#include "platform/Archive.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceSecrets.h"
#include "programs/service/ServiceStore.h"
#include "programs/service/ServiceWire.h"
#include "programs/service/areas/ChildProcess.h"
#include "programs/service/areas/OrderAreaParts.h"

namespace fs = std::filesystem;

namespace {

using service_wire::CodeBody;
using service_wire::ReplyOf;

// The result codes the desktop shows a message for.
const char* const kCannotConvert = "5";
const char* const kConversionFailed = "12";
const char* const kConversionTimedOut = "13";

// The fields down to folder are filled before the conversion enters the desk's map and stay as
// they are. The rest change later, under the desk's m_mutex, because a worker writes them while
// polls read them.
struct Conversion {
    std::int64_t id = 0;
    std::int64_t account = 0;
    std::string md5;
    std::string sign;
    std::string board;   // the unpacked .kicad_pcb
    std::string folder;  // the conversion's work folder
    bool started = false;
    bool done = false;
    std::string result;   // "0" or a failure code
    std::string message;
    std::string storedZip;  // the result's stored upload
};

// The one .kicad_pcb of the unpacked tree, or "".
std::string KiCadBoard(const fs::path& tree) {
    std::string found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(tree, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // A symbolic link in the unpacked design could name a file outside the tree, so links are
        // passed over.
        if (it->is_symlink() || !it->is_regular_file()) continue;
        std::string suffix = it->path().extension().string();
        // Makes "AMP.KICAD_PCB" count as a board too. The cast is needed because tolower is
        // undefined for negative char values.
        for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (suffix == ".kicad_pcb") {
            if (!found.empty()) return std::string();  // more than one board: which one is meant?
            found = it->path().string();
        }
    }
    return found;
}

// Carries a conversion through three requests. FromUpload unpacks the design and registers it,
// Start gives it a worker thread, and Result waits on m_changed until that worker's Run has
// published the outcome. Children, unpacking and file moves run without m_mutex, so a long
// conversion does not hold up requests for others.
class ConversionDesk {
public:
    explicit ConversionDesk(ServiceContext& context) : m_context(context) {}
    // The workers use this desk through `this`, and destroying a joinable std::thread ends the
    // process. Joining can take as long as the conversions still running.
    ~ConversionDesk() {
        for (std::thread& worker : m_workers)
            if (worker.joinable()) worker.join();
    }

    ServiceBody FromUpload(std::int64_t account, const std::string& stored, const ServiceBody& request) {
        if (!KiCadPresent()) {
            return Refusal("KiCad is not installed where the service runs: the design cannot be converted");
        }
        auto conversion = std::make_shared<Conversion>();
        conversion->account = account;
        conversion->md5 = request.md5;
        // Goes back to the desktop inside pushdata; Start accepts the conversion only together
        // with this value.
        conversion->sign = service_secrets::NewToken().substr(0, 32);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            conversion->id = ++m_lastId;
        }
        conversion->folder = m_context.config.dataDir + "/conversions/" + std::to_string(static_cast<long long>(conversion->id));
        std::error_code ec;
        // Ids begin at 1 again with each new desk, so conversions/1 may still hold files of an
        // earlier run. A leftover board there would count as a second one, and KiCadBoard would
        // then return "".
        fs::remove_all(conversion->folder, ec);
        fs::create_directories(conversion->folder + "/design", ec);
        std::string reason;
        if (platform::Extract(m_context.config.dataDir + "/files/" + stored, conversion->folder + "/design",
                              platform::kExtractDeadline, &reason) != platform::kArchiveOk) {
            return Refusal("the uploaded design cannot be unpacked: " + reason);
        }
        conversion->board = KiCadBoard(conversion->folder + "/design");
        if (conversion->board.empty())
            return Refusal("only a KiCad board (.kicad_pcb) is converted here: this design cannot be converted");
        {
            // Registered only once a board is found, so Start can never reach a refused design.
            // The refused id is used up all the same.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_conversions[conversion->id] = conversion;
        }
        Json::Value push(Json::objectValue);
        push["conversion"] = static_cast<Json::Int64>(conversion->id);
        push["sign"] = conversion->sign;
        ServiceBody body = CodeBody("0", "stored for conversion");
        body.data.pcburl = m_context.HttpBase() + "/files/" + stored;
        body.data.pushdata = ServiceJsonWrite(push);
        m_context.log.Line("conversion " + std::to_string(static_cast<long long>(conversion->id)) + " of " + stored);
        return body;
    }

    // The forwarded request: starts its conversion.
    std::string Start(const std::string& argument) {
        Json::Value push;
        std::shared_ptr<Conversion> conversion;
        // Find locks m_mutex itself and the mutex is not recursive, so this has to come before the
        // lock below.
        if (ServiceJsonRead(argument, push) && push.isObject()) conversion = Find(TextToInt64(TextMember(push, "conversion")));
        // An unreadable argument, an unknown id and a wrong sign get the same answer. The null
        // test comes first because the comparison reads the conversion.
        if (!conversion || !service_secrets::SameSecret(TextMember(push, "sign"), conversion->sign))
            return ReplyOf(CodeBody(service_wire::kBadRequest, "there is no such conversion"));
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested and set under one lock, so a repeated or simultaneous request gets the same "0"
        // answer without a second worker.
        if (!conversion->started) {
            conversion->started = true;
            // The lambda holds its own shared_ptr, which keeps the conversion alive for the whole
            // run.
            m_workers.emplace_back([this, conversion] { Run(conversion); });
        }
        return ReplyOf(CodeBody("0", "conversion started"));
    }

    // The result poll: waits for the account's last conversion of that MD5
    // (never longer than its time limit) and answers its result.
    std::string Result(const std::string& argument) {
        ServiceEnvelope request;
        if (!service_wire::ReadRequest(argument, request) || !service_wire::SignatureHolds(request))
            return service_wire::BadRequestReply();
        m_context.log.Request("GetTransResultRequest", argument);
        const std::int64_t account = service_wire::AccountOfToken(m_context, request.body.token);
        if (account == 0) return ReplyOf(CodeBody(service_wire::kInvalidToken, service_wire::kInvalidTokenText));
        std::unique_lock<std::mutex> lock(m_mutex);
        std::shared_ptr<Conversion> conversion;
        // The map is ordered by id, so the last match is the newest: if 3 and 8 are started
        // conversions of the same MD5, 8 is answered. One that was uploaded but not started is
        // passed over.
        for (const auto& entry : m_conversions)
            if (entry.second->account == account && entry.second->md5 == request.body.md5 && entry.second->started)
                conversion = entry.second;
        if (!conversion) return ReplyOf(CodeBody(service_wire::kBadRequest, "there is no conversion of this design"));
        // Waiting releases m_mutex, which Run needs to publish. The five seconds beyond the
        // child's limit leave time to store the result: a limit of 60 waits up to 65. The
        // predicate handles a conversion that is already done and wake-ups meant for other
        // conversions.
        m_changed.wait_for(lock, std::chrono::seconds(m_context.config.conversionLimitSeconds + 5),
                           [&conversion] { return conversion->done; });
        // The reply code is "0" even when the conversion failed; gerberresult carries the outcome.
        // A wait that runs out reports "13" without changing the conversion, so a later poll can
        // still get the real result.
        ServiceBody body = CodeBody("0", conversion->done ? conversion->message : "the conversion did not end in time");
        body.token = request.body.token;
        body.md5 = conversion->md5;
        body.gerberresult = conversion->done ? conversion->result : kConversionTimedOut;
        if (conversion->done && conversion->result == "0") body.gerberurl = m_context.HttpBase() + "/files/" + conversion->storedZip;
        return ReplyOf(body);
    }

private:
    static ServiceBody Refusal(const std::string& message) { return CodeBody(kCannotConvert, message); }

    std::shared_ptr<Conversion> Find(std::int64_t id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_conversions.find(id);
        return found == m_conversions.end() ? nullptr : found->second;
    }

    // Whether the configured Python imports pcbnew (asked once).
    bool KiCadPresent() {
        // Held during the probe, so uploads arriving together wait for one Python run instead of
        // each starting their own. It is separate from m_mutex so that polls go on meanwhile.
        std::lock_guard<std::mutex> lock(m_probeMutex);
        if (m_probed) return m_kicad;
        const ChildResult probe =
            RunChild({m_context.config.kicadPython, "-c", "import pcbnew"}, m_context.config.conversionLimitSeconds);
        // A failed import, a Python that cannot be run and a probe that times out all count as
        // absent. That answer is kept as well, so KiCad installed later is noticed only by a new
        // desk.
        m_kicad = probe.exited && probe.status == 0;
        m_probed = true;
        m_context.log.Line(std::string("design conversion: KiCad's pcbnew ") + (m_kicad ? "found" : "not found") +
                           " with " + m_context.config.kicadPython);
        return m_kicad;
    }

    // The body of a worker thread. It works on local values and touches the shared fields only at
    // the end.
    void Run(const std::shared_ptr<Conversion>& conversion) {
        const std::string out = conversion->folder + "/plot";
        const std::string zip = conversion->folder + "/result.zip";
        const ChildResult plot =
            RunChild({m_context.config.kicadPython, m_context.config.programDir + "/kicad_plot.py", conversion->board, out, zip},
                     m_context.config.conversionLimitSeconds);
        std::string result = "0";
        std::string message = "converted";
        std::string stored;
        // Has to be tested first: a timed-out child also has exited false and would otherwise be
        // reported as "12" instead of "13".
        if (plot.timedOut) {
            result = kConversionTimedOut;
            message = "the conversion took longer than " + std::to_string(m_context.config.conversionLimitSeconds) + " s";
        } else if (!plot.exited || plot.status != 0 || !fs::exists(zip)) {
            result = kConversionFailed;
            message = "KiCad could not plot the board: " + plot.errorText;
        } else {
            stored = StoreResult(*conversion, zip);
            if (stored.empty()) {
                result = kConversionFailed;
                message = "the conversion's result could not be stored";
            }
        }
        m_context.log.Line("conversion " + std::to_string(static_cast<long long>(conversion->id)) + ": " + message);
        // The outcome and done change under one lock, so a poll that sees done also sees the
        // matching result, message and zip name.
        std::lock_guard<std::mutex> lock(m_mutex);
        conversion->result = result;
        conversion->message = message;
        conversion->storedZip = stored;
        conversion->done = true;
        // Polls for different conversions share this condition variable; waking just one could
        // pick a poll whose conversion is not done.
        m_changed.notify_all();
    }

    // The result zip as an upload of the account (served under /files/).
    std::string StoreResult(const Conversion& conversion, const std::string& zip) {
        UploadRow row;
        row.accountId = conversion.account;
        row.kind = "conversion";
        // The name follows the board: amp.kicad_pcb gives amp_gerber.zip.
        row.name = fs::path(conversion.board).stem().string() + "_gerber.zip";
        row.storedName = service_secrets::NewToken().substr(0, 24) + "-gerber.zip";
        std::error_code ec;
        // Read before the rename, after which nothing is left at this path.
        row.size = static_cast<std::int64_t>(fs::file_size(zip, ec));
        fs::rename(zip, m_context.config.dataDir + "/files/" + row.storedName, ec);
        // The row is added only when the move succeeded, so no upload names a file that never
        // arrived. Run turns the empty name into code "12".
        if (ec || m_context.store.AddUpload(row) == 0) return std::string();
        return row.storedName;
    }

    ServiceContext& m_context;
    // Guards the conversions map, the last id, the worker list and the fields of a conversion that
    // change after registration.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Entries are not removed, so a result can be polled for as long as the desk lives.
    std::map<std::int64_t, std::shared_ptr<Conversion>> m_conversions;
    std::int64_t m_lastId = 0;
    std::vector<std::thread> m_workers;
    std::mutex m_probeMutex;
    bool m_probed = false;
    bool m_kicad = false;
};

// The routes own the desk (they end before the service's state does, and
// the desk joins its workers then); the upload area reaches it through this.
std::weak_ptr<ConversionDesk>& Desk() {
    // Weak, so that this static does not keep the desk and its workers alive after the routes are
    // gone.
    static std::weak_ptr<ConversionDesk> desk;
    return desk;
}

}  // namespace

ServiceBody ConversionUploadReply(std::int64_t account, const std::string& storedName, const ServiceBody& request) {
    // The locked pointer keeps the desk alive for the whole call. It is null before the routes are
    // registered and after they have ended.
    const std::shared_ptr<ConversionDesk> desk = Desk().lock();
    if (!desk) return CodeBody(kCannotConvert, "design conversion is not available on this service");
    return desk->FromUpload(account, storedName, request);
}

void RegisterConversionRoutes(ServiceRoutes& routes, ServiceContext& context) {
    const auto desk = std::make_shared<ConversionDesk>(context);
    Desk() = desk;
    // The shared_ptr copies in the two handlers are what keep the desk alive once this function
    // returns.
    routes.Dispatch("PcbTransRequest", [desk, &context](const std::string& argument) {
        context.log.Request("PcbTransRequest", argument);
        return desk->Start(argument);
    });
    routes.Dispatch("GetTransResultRequest", [desk](const std::string& argument) { return desk->Result(argument); });
}

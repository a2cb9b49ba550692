#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

// One usage record as the desktop (or the install reporter) sent it.
struct UsageRow {
    std::string unionuser, ip, operationtype, desc, layercnt, mac, bommd5, creattime;
    int firstlogin = 0, boardthick = 0, impecalculation = 0, impeexport = 0;
};

// One stored upload.
struct UploadRow {
    std::int64_t accountId = 0;
    std::string kind;        // the upload's type text ("xls", "pcbfile", ...)
    std::string name;        // the file name the desktop gave
    std::string storedName;  // the file under the service's "files" folder
    std::int64_t size = 0;
    std::string md5;
};

// One BOM information report.
struct BomReportRow {
    std::int64_t usernum = 0;
    std::int64_t componentcount = 0;
    std::int64_t errorcount = 0;
    std::string originalbom;
    std::string md5;
};

struct AccountRow {
    std::int64_t id = 0;
    std::string email;
    std::string passwordHash;  // Argon2id in libsodium's string form
};

// The service's database: one SQLite file in WAL mode with full syncs, so
// that whatever a request was answered for has reached the disk. Every call
// takes the store's lock: the Thrift and HTTP threads share one connection.
// Values always travel as bound parameters, never inside the SQL text.
class ServiceStore {
public:
    ServiceStore() = default;
    ~ServiceStore();
    ServiceStore(const ServiceStore&) = delete;
    ServiceStore& operator=(const ServiceStore&) = delete;

    // Opens (creating) the database and its tables; false with `error` set.
    bool Open(const std::string& path, std::string& error);

    std::int64_t AccountCount();
    bool FindAccount(const std::string& email, AccountRow& account);
    // The new account's id, or 0 when the e-mail address is taken (letter
    // case ignored) or the row could not be written.
    std::int64_t AddAccount(const std::string& email, const std::string& passwordHash);

    bool AddSession(const std::string& tokenDigest, std::int64_t accountId);
    // The account of a session token's digest, 0 when there is none.
    std::int64_t SessionAccount(const std::string& tokenDigest);

    bool AddUsageRecords(const std::vector<UsageRow>& rows);
    std::int64_t UsageRecordCount();
    // The new row's id (0 on failure).
    std::int64_t AddUpload(const UploadRow& row);
    // The upload stored under that name.
    bool FindUpload(const std::string& storedName, UploadRow& row);
    bool AddBomReport(const BomReportRow& row);

    // For the tables of single areas: runs `work` with the connection under
    // the store's lock and returns what it returns.
    template <class Work>
    auto WithConnection(Work&& work) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return work(m_db);
    }

private:
    bool Execute(const char* sql);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
};

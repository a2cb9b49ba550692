#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ZrJob;
class AuditResultInfo;
class ClientLoadFile;

// The job service's reply for one job.
struct JobParam {
    std::string uniqueKey;       // job id: the job folder's name and the job's
    std::string resultFileName;  // file name of the packed audit result
    std::string resultUrl;       // downLoadUrl + "/" + resultFileName
    // Layer files and attachments by name (ascending byte order), each with
    // its URL.
    std::map<std::string, std::string> layerFiles;
    std::map<std::string, std::string> attachments;
};

// One queued layer file of a load.
class GerberFileItem {
public:
    GerberFileItem(std::string url, std::string localPath);

    // Fetches (unless the local copy has the expected digest), imports and
    // counts the file; every path counts it, a throwing reader included.
    void Process(ClientLoadFile& loader);
    // 0 when the file became a layer of the job, 1 otherwise.
    int ImportLayer(ZrJob* job, AuditResultInfo* result, ClientLoadFile& loader);

    std::string expectedMD5;  // "fileMD5" of the file's layer record, or ""
    std::string url;
    std::string localPath;

private:
    bool Fetch();
};

// Loads a job that the online service prepared and audited into a job:
// the stored audit result, then every layer file, fetched and read by a
// pool of worker threads. One loader serves one StartWork.
class ClientLoadFile {
public:
    ClientLoadFile();
    // Stops the workers after their current file and joins them.
    ~ClientLoadFile();
    ClientLoadFile(const ClientLoadFile&) = delete;
    ClientLoadFile& operator=(const ClientLoadFile&) = delete;

    // The job service the loader asks: the one set for this run, else
    // ConfiguredServiceAddress(); "" when neither names one.
    static std::string ServiceAddress();
    // "domainUrl" of the settings file "clientConfig.ini" in the program
    // folder; "" when none is set.
    static std::string ConfiguredServiceAddress();
    // The job service of this run in place of the settings file's (the
    // address of a service that was started on a port of its choice); ""
    // returns to the file's. Safe from any thread.
    static void SetServiceAddress(const std::string& address);

    void SetParam(ZrJob* job, const char* parameter);
    // 0 on success, 1 on failure (GetErrMessage says why).
    int StartWork();
    const char* GetErrMessage() const { return m_error.c_str(); }
    // Files completed and files in all (100 until the layer files are
    // counted); safe from any thread.
    void GetFileNum(int& done, int& total) const;

private:
    friend class GerberFileItem;

    int ReadConfig();
    int ParseJobParam();
    void ParseNameList(const std::string& list, const std::string& separator, std::vector<std::string>& names);
    int LoadParseResult();
    int LoadParseGerber();
    void WorkThread();
    // The worker's end of one file: the error text (when given) and the
    // finished count, under the list lock.
    void FinishFile(const char* error);

    ZrJob* m_job = nullptr;
    std::string m_parameter;
    std::string m_cacheFolder;
    std::string m_queryPrefix;
    std::string m_error;
    JobParam m_param;
    AuditResultInfo* m_result = nullptr;
    int m_finished = 0;
    std::condition_variable m_doneEvent;
    int m_workerCount = 5;
    std::list<GerberFileItem*> m_workList;
    std::vector<std::thread*> m_workers;
    std::mutex m_listLock;
    std::atomic<int> m_done{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_total{100};
};

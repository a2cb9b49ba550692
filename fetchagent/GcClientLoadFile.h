#pragma once

#include <map>
#include <string>
#include <vector>

class ZrJob;
class AuditResultInfo;

// The engine job service's reply for one job; texts as the reply holds them.
struct GcJobParam {
    std::string innerId;          // job id: the job folder's name
    std::string orderRemark;
    std::string marketRemark;
    std::string customerRequire;
    std::map<std::string, std::string> attachments;  // name to URL
    std::string tgzUrl;           // the ODB++ archive
    std::string resultUrl;        // the packed audit result
};

// Loads a job that the service's audit engine prepared: its audit result
// with the order's three remarks, and the board as an ODB++ archive.
class GcClientLoadFile {
public:
    GcClientLoadFile();
    GcClientLoadFile(const GcClientLoadFile& other);
    GcClientLoadFile& operator=(const GcClientLoadFile& other);
    ~GcClientLoadFile();

    void SetParam(ZrJob* job, const char* parameter);
    // 0 on success, 1 on failure (GetErrMessage says why).
    int StartWork();
    const char* GetErrMessage() const { return m_error.c_str(); }

    // The text after the URL's last "/", else after its last "\", else "".
    static std::string GetUrlFileName(const std::string& url);

private:
    int ReadConfig();
    int ParseJobParam();
    void ParseNameList(const std::string& list, const std::string& separator, std::vector<std::string>& names);
    int LoadParseResult();
    int LoadParseTgz();

    ZrJob* m_job = nullptr;
    std::string m_parameter;
    std::string m_cacheFolder;
    std::string m_queryPrefix;
    std::string m_error;
    std::string m_jobFolder;
    std::string m_archivePath;
    GcJobParam m_param;
    AuditResultInfo* m_result = nullptr;
};

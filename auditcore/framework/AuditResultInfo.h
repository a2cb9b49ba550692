#pragma once

#include <string>
#include <vector>

#include <json/json.h>

class ZrJob;
class ZrStep;
struct ResultBase;

// A stored audit result of a job, as the whole parsed JSON object.
class AuditResultInfo {
public:
    static AuditResultInfo* Create(ZrJob* job);
    void Release();

    ~AuditResultInfo() = default;
    AuditResultInfo(const AuditResultInfo&) = default;
    AuditResultInfo& operator=(const AuditResultInfo&) = default;

    // Parses the zero-terminated text (comments allowed) into the root: 0
    // when it parses, 1 when it does not, and the root is then null again.
    int LoadAuditResult(const char* text);

    Json::Value root;     // null until a text is loaded
    ZrJob* job = nullptr;  // not owned
    // The three remark texts of an order that the engine job loader fills
    // in: order remark, market remark, customer requirement.
    std::wstring orderRemark;
    std::wstring marketRemark;
    std::wstring customerRequire;

private:
    explicit AuditResultInfo(ZrJob* owner) : job(owner) {}
};

// The job attribute under which a loaded result is kept with its job.
constexpr const char* kJobAuditResultKey = "ptr_job_auditResultInfo";
// Keeps the result with the job (the job's attribute table is made when it
// has none), releasing a result it held before.
void AttachJobAuditResult(ZrJob* job, AuditResultInfo* result);
// Removes the job's result attribute and releases the result it named;
// nothing happens when the job holds none.
void ReleaseJobAuditResult(ZrJob* job);

// Turns the result list stored under the name back into records on the
// layers of the step, finding entities again by their stored coordinates.
// False, with out untouched, when root has no such list; otherwise out is
// replaced by the records made (records it held are not freed). Elements
// none of whose layers the step has, of an unknown kind, or whose single
// entity or shown layer is not found make no record.
bool JsonDataToResult(const Json::Value& root, const std::wstring& name, ZrStep* step, std::vector<ResultBase*>& out);

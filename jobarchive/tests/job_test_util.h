/*
 * Turns a job into plain data that can be compared, and checks two such summaries against each
 * other, for tests that write and read jobs. NewJob makes an empty job with its font folder set,
 * ReadJob fills one from an input, and Summarise walks its layers, steps, layer refs and entity
 * lists into a JobSummary. ExpectSameSummary then holds the summary from before against the one
 * from after. Both have to come from Summarise, since only the order of the numbers in its vectors
 * tells what each number means.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "jobarchive/JobArchive.h"
#include "test_job_dir.h"

// Gives a job back through Release() instead of delete, so that a JobPtr lets go of it on each way
// out of a test, a failed ASSERT included.
struct JobDeleter {
    void operator()(ZrJob* job) const { job->Release(); }
};
using JobPtr = std::unique_ptr<ZrJob, JobDeleter>;

inline JobPtr NewJob() {
    JobPtr job(ZrJob::Create());
    job->GetFontParse()->SetFontDir(std::string(PELLORA_SOURCE_DIR) + "/resources/fonts/");
    return job;
}

// What a job holds, in a form to compare across a write and a read.
struct JobSummary {
    std::vector<std::string> layers;
    std::vector<std::string> steps;
    // step/layer -> counts of lines, arcs, pads, surfaces, texts
    std::map<std::string, std::vector<int>> counts;
    // step/layer -> every entity's key points, in mm
    std::map<std::string, std::vector<double>> points;
    // Five numbers per edge: 0 for a line or 1 for an arc, then start x, start y, end x, end y.
    std::map<std::string, std::vector<double>> profiles;
    // Eight numbers per repeat: position x and y, offset x and y, count x and y, angle, mirror
    // flag.
    std::map<std::string, std::vector<double>> repeats;
};

inline std::string Narrow(const wchar_t* s) {
    return ZrWStringToString(s);
}

// Keeps the order of layers, steps, edges and entities, so the same content in another order gives
// a different summary. The result holds copies and stays valid after the job is released.
inline JobSummary Summarise(ZrJob* job) {
    JobSummary s;
    for (ZrLayer* l : job->GetLayers()) s.layers.push_back(Narrow(l->GetName()));
    for (ZrStep* step : job->GetSteps()) {
        const std::string sn = Narrow(step->GetStepName());
        s.steps.push_back(sn);
        for (ZrLayerref* ref : step->GetAllLayerref()) {
            const std::string key = sn + "/" + (ref->GetLayer() ? Narrow(ref->GetLayer()->GetName()) : "");
            std::vector<int>& c = s.counts[key];
            // A ref without entities still gets five zeros, so empty refs take part in the
            // comparison.
            c.assign(5, 0);
            std::vector<double>& pts = s.points[key];
            list_head* head = ref->GetEntityHead();
            // The entities form a ring in which the head is no entity itself: the walk ends on
            // coming back to it, and at once for an empty list.
            for (list_head* p = head->next; p != head; p = p->next) {
                ZrEntity* e = static_cast<ZrEntity*>(ZrObject::FromLink(p));
                switch (e->GetEntityType()) {
                    case ENTITY_SEG: {
                        ++c[0];
                        auto* seg = static_cast<ZrSeg*>(e);
                        pts.insert(pts.end(), {seg->GetStartPoint().x, seg->GetStartPoint().y, seg->GetEndPoint().x,
                                               seg->GetEndPoint().y});
                        break;
                    }
                    case ENTITY_ARC: {
                        ++c[1];
                        auto* arc = static_cast<ZrArc*>(e);
                        pts.insert(pts.end(), {arc->GetStartPoint().x, arc->GetEndPoint().y});
                        break;
                    }
                    case ENTITY_FLASH: {
                        ++c[2];
                        auto* pad = static_cast<ZrFlash*>(e);
                        pts.insert(pts.end(), {pad->GetPosition().x, pad->GetPosition().y});
                        break;
                    }
                    case ENTITY_SURFACE:
                        ++c[3];
                        break;
                    case ENTITY_TEXT:
                        ++c[4];
                        pts.push_back(static_cast<ZrText*>(e)->GetPosition().x);
                        break;
                    default:
                        break;
                }
            }
        }
        std::vector<double>& prof = s.profiles[sn];
        for (ZrGeoShape* shape : step->GetAllProfileGeoShape()) {
            ZrGeo* g = shape->GetGeoRef();
            if (g->GetGeoType() == GEO_SEG) {
                auto* seg = static_cast<ZrGeoSeg*>(g);
                // The leading 0 or 1 makes an edge that changed its kind fail a small tolerance,
                // even when its end points agree.
                prof.insert(prof.end(), {0, seg->GetStartPoint().x, seg->GetStartPoint().y, seg->GetEndPoint().x,
                                         seg->GetEndPoint().y});
            } else if (g->GetGeoType() == GEO_ARC) {
                auto* arc = static_cast<ZrGeoArc*>(g);
                prof.insert(prof.end(), {1, arc->GetStartPoint().x, arc->GetStartPoint().y, arc->GetEndPoint().x,
                                         arc->GetEndPoint().y});
            }
        }
        std::vector<double>& rep = s.repeats[sn];
        list_head* head = step->GetRepeatHead();
        for (list_head* p = head->next; p != head; p = p->next) {
            ZrRepeat* r = ZrRepeat::FromLink(p);
            rep.insert(rep.end(), {r->GetPosition().x, r->GetPosition().y, r->GetOffsetX(), r->GetOffsetY(),
                                   double(r->GetRepeatCntX()), double(r->GetRepeatCntY()), r->GetAngle(),
                                   double(r->GetMirrorY())});
        }
    }
    return s;
}

inline void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double tol,
                       const std::string& what) {
    // Different sizes end this function before b[i] could run past the end; the calling test goes
    // on.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " at " << i;
}

// Equal names and counts; coordinates within tol mm.
inline void ExpectSameSummary(const JobSummary& a, const JobSummary& b, double tol) {
    EXPECT_EQ(a.layers, b.layers);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.counts, b.counts);
    // A key that b lacks is skipped because at() would throw; the counts or steps compared above
    // have already reported it.
    for (const auto& [key, pts] : a.points)
        if (b.points.count(key)) ExpectNear(pts, b.points.at(key), tol, key);
    for (const auto& [key, prof] : a.profiles)
        if (b.profiles.count(key)) ExpectNear(prof, b.profiles.at(key), tol, "profile " + key);
    for (const auto& [key, rep] : a.repeats)
        if (b.repeats.count(key)) ExpectNear(rep, b.repeats.at(key), tol, "repeats " + key);
}

// Reads the input into a new job.
inline JobPtr ReadJob(const std::string& input, const std::string& work, bool* ok = nullptr,
                      std::string* reason = nullptr,
                      std::map<std::string, std::map<char, std::size_t>>* drops = nullptr) {
    // The job is returned even when reading fails, so callers learn of a failure only through ok
    // and reason.
    JobPtr job = NewJob();
    JobArchive reader(ZrStringToWString(input), ZrStringToWString(work));
    reader.SetThisJob(job.get());
    std::atomic<int> done{0}, total{0};
    const bool read = reader.Parse(done, total);
    if (ok) *ok = read;
    if (reason) *reason = reader.GetReason();
    if (drops) *drops = reader.GetDropCounts();
    return job;
}

// Runs a command of fixed words (no shell); its exit status.
int RunProgram(const std::vector<std::string>& args, const std::string& output = "");

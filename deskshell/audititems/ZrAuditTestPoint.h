#pragma once

#include "deskshell/audititems/ZrAuditItem.h"

class TestPoint;

// "TestPoint": the number of usable test pads (solder-mask openings of both
// sides) against the rule's "testPointCount". Files no records and always
// costs one point.
class ZrAuditTestPoint : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditTestPoint(ZrAuditContext* context);
    ~ZrAuditTestPoint() override;

    void Run() override;
    int GetScore() override;
    // No header; the test-point count and the run time.
    void WriteLogValues(FILE* file) override;

    // The grading of Run for a count: state 1 below the limit, else 2 (the
    // limit itself warns); the texts and the score.
    void GradeCount(int count);

    TestPoint* testPoint = nullptr;  // owned (Create / Release)
    int limit = 0;                   // "testPointCount"
    int score = 0;
};

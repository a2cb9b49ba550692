#pragma once

#include <gtest/gtest.h>

#include <string>

#include <json/json.h>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/GcAuditActionBase.h"
#include "auditcore/framework/tests/report_text_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "platform/CodePage936.h"

// Shared by the order-action tests: JSON from text, an order record read the
// way the driver reads one, and an action wired to a builder board.

inline Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(JsonFromText(text, value)) << text;
    return value;
}

inline GcOrderInfo OrderFrom(const std::string& json) {
    return ReadGcOrderInfo(ParseJson(json));
}

// A switched-on section of the order configuration around its item.
inline std::string Section(const std::string& item) {
    return R"({"action": 1, "item": )" + item + "}";
}

// Hands the action what the driver hands it: its section, the job and the
// board's step as the edit step, and the order.
template <class Action>
void Wire(Action& action, TestBoard& board, const std::string& section, GcOrderInfo* order = nullptr) {
    action.SetConfig(ParseJson(section));
    action.m_pJob = board.job();
    action.m_pEditStep = board.step();
    action.m_pOrderInfo = order;
}

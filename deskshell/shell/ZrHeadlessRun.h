#pragma once

#include <QString>

// The headless audit run behind BoardKitManage::RunNoUI, on any rule file and
// extraction folder.
namespace zrheadless {

// The file id of the next run's workspace: the calendar time in seconds at
// the first call, times 8 (in 32 bits), then one more on each call.
unsigned NextFileId();

// Imports `inputPath` (an ODB++ archive unpacked in a fresh folder below
// `extractRoot`, removed before returning; else a Gerber file or folder),
// names the job `jobName`, runs every enabled rule of `ruleFile` and returns
// the number of result entries; -1 without a job, -2 without a work step, -3
// when the rule file is missing, unreadable or not a rule file.
int Run(const QString& jobName, const QString& inputPath, const QString& ruleFile, const QString& extractRoot);

}  // namespace zrheadless

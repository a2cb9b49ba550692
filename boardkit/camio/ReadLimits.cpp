#include "boardkit/camio/ReadLimits.h"

#include <atomic>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/Logger.h"

namespace {

std::atomic<long long> g_maxFeatures{ReadLimits().maxFeatures};
std::atomic<long long> g_maxRepeatCopies{ReadLimits().maxRepeatCopies};

}  // namespace

ReadLimits GetReadLimits() {
    ReadLimits limits;
    limits.maxFeatures = g_maxFeatures.load();
    limits.maxRepeatCopies = g_maxRepeatCopies.load();
    return limits;
}

void SetReadLimits(const ReadLimits& limits) {
    g_maxFeatures.store(limits.maxFeatures);
    g_maxRepeatCopies.store(limits.maxRepeatCopies);
}

FeatureBudget::FeatureBudget() : m_limit(g_maxFeatures.load()) {}

bool FeatureBudget::Take(long long n) {
    if (n < 0 || n > m_limit - m_used) return false;
    m_used += n;
    return true;
}

void StopReading(FileFormat* format, int line, const std::string& reason) {
    const std::string name = format ? ZrWStringToUTF8(format->GetFileName().c_str()) : std::string("default");
    const std::string text = name + ", line " + std::to_string(line) + ": " + reason + "; the rest of the file is not read";
    if (format) format->SetReadError(text);
    platform::log::Write(platform::log::Level::Warn, text);
}

/*
 * Keeps the process-wide read limits in atomics and charges a reader's features and bytes against
 * them. A FeatureBudget copies both bounds when it is constructed, so a later SetReadLimits does
 * not move them. It then takes a request whole or trims it to what fits, and remembers which bound
 * stopped it for Exceeded to word.
 */
#include "boardkit/camio/ReadLimits.h"

#include <algorithm>
#include <atomic>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/Logger.h"

namespace {

std::atomic<long long> g_maxFeatures{ReadLimits().maxFeatures};
std::atomic<long long> g_maxRepeatCopies{ReadLimits().maxRepeatCopies};
std::atomic<long long> g_maxFeatureBytes{ReadLimits().maxFeatureBytes};

}  // namespace

ReadLimits GetReadLimits() {
    ReadLimits limits;
    limits.maxFeatures = g_maxFeatures.load();
    limits.maxRepeatCopies = g_maxRepeatCopies.load();
    limits.maxFeatureBytes = g_maxFeatureBytes.load();
    return limits;
}

void SetReadLimits(const ReadLimits& limits) {
    g_maxFeatures.store(limits.maxFeatures);
    g_maxRepeatCopies.store(limits.maxRepeatCopies);
    g_maxFeatureBytes.store(limits.maxFeatureBytes);
}

FeatureBudget::FeatureBudget() : m_limit(g_maxFeatures.load()), m_byteLimit(g_maxFeatureBytes.load()) {}

bool FeatureBudget::Take(long long n, long long bytes) {
    if (n < 0) return false;
    // The division guards the product against overflow: with the default 134217728 bytes, up to
    // 699050 features are multiplied out, and a larger n becomes limit + 1, which is refused
    // whatever is already used.
    if (bytes < 0) bytes = n > m_byteLimit / kFeatureBytes ? m_byteLimit + 1 : n * kFeatureBytes;
    // Compared with what is left instead of added to m_bytesUsed, so a huge request cannot
    // overflow. When both bounds would be passed, Exceeded names the bytes.
    m_bytesPassed = bytes > m_byteLimit - m_bytesUsed;
    if (n > m_limit - m_used || m_bytesPassed) return false;
    m_used += n;
    m_bytesUsed += bytes;
    return true;
}

long long FeatureBudget::TakeUpTo(long long count, long long n, long long bytes) {
    if (count <= 0 || n < 0 || bytes < 0) return 0;
    // A zero cost sets no bound of its own. With 10 features left and n = 3, three items fit.
    const long long byFeatures = n > 0 ? (m_limit - m_used) / n : count;
    const long long byBytes = bytes > 0 ? (m_byteLimit - m_bytesUsed) / bytes : count;
    const long long fit = std::max(0LL, std::min({count, byFeatures, byBytes}));
    m_used += fit * n;
    m_bytesUsed += fit * bytes;
    m_bytesPassed = byBytes < count && byBytes <= byFeatures;
    return fit;
}

std::string FeatureBudget::Exceeded() const {
    return m_bytesPassed ? "features of more than " + std::to_string(m_byteLimit) + " bytes"
                         : "more than " + std::to_string(m_limit) + " features";
}

void StopReading(FileFormat* format, int line, const std::string& reason) {
    const std::string name = format ? ZrWStringToUTF8(format->GetFileName().c_str()) : std::string("default");
    const std::string text = name + ", line " + std::to_string(line) + ": " + reason + "; the rest of the file is not read";
    if (format) format->SetReadError(text);
    platform::log::Write(platform::log::Level::Warn, text);
}

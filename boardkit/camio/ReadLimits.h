#pragma once

#include <string>

class FileFormat;

// Bounds on what the reader of one fabrication file may make, so that a few
// hostile bytes (a repeat count of a hundred million, a step-and-repeat grid
// around every flash) cannot exhaust memory or stall the program. Past a
// bound the reader stops that file with an error that names the file and
// line (FileFormat::GetReadError); what it read before stays, and so do the
// other layers. Of the copies that one repeat makes, those that fit are
// made, and the error says how many.
struct ReadLimits {
    // Features of one file, repeated and stepped copies included; a region
    // counts once per vertex of its loops.
    long long maxFeatures = 20000000;
    // The memory that one file's features may take in its layer, copies
    // included, as the costs below count it: 128 MiB. The largest real
    // layers take up to about 22 MB, so a panel of six of them still fits.
    // Making a feature costs time in step with its bytes (mostly first
    // touches of fresh memory): a file that fills this budget reads in
    // about a second, one that filled a gigabyte took several.
    long long maxFeatureBytes = 1LL << 27;
    // Copies that one repeat makes: an Excellon R<n>, the grid of one
    // step-and-repeat block.
    long long maxRepeatCopies = 1000000;
};

// What a feature costs in its layer, about (measured): the object, its shape
// and its index entry; a region costs its loops and each vertex besides.
constexpr long long kFeatureBytes = 192;
constexpr long long kRegionBytes = 352;
constexpr long long kVertexBytes = 96;

// The process-wide setting; readers take it when they start.
ReadLimits GetReadLimits();
void SetReadLimits(const ReadLimits& limits);

// Counts the features that one reader makes, and the memory they take,
// against the file's bounds.
class FeatureBudget {
public:
    FeatureBudget();
    // Takes n more features of `bytes` in all (kFeatureBytes each when not
    // given); false, taking none, when they would pass a bound.
    bool Take(long long n, long long bytes = -1);
    // Takes as many as fit of `count` items of n features and `bytes` each,
    // and returns how many it took; when that is fewer than count, Exceeded
    // names the bound they would have passed.
    long long TakeUpTo(long long count, long long n, long long bytes);
    long long Limit() const { return m_limit; }
    long long ByteLimit() const { return m_byteLimit; }
    // The bound that the last refused Take, or TakeUpTo short of its count,
    // would have passed, as text.
    std::string Exceeded() const;

private:
    long long m_limit;
    long long m_byteLimit;
    long long m_used = 0;
    long long m_bytesUsed = 0;
    bool m_bytesPassed = false;
};

// Records on the format why its file was not read to the end, as
// "<file name>, line <n>: <reason>; the rest of the file is not read", and
// logs it as a warning.
void StopReading(FileFormat* format, int line, const std::string& reason);

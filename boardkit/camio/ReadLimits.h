#pragma once

#include <string>

class FileFormat;

// Bounds on what the reader of one fabrication file may make, so that a few
// hostile bytes (a repeat count of a hundred million, a step-and-repeat grid
// around every flash) cannot exhaust memory or stall the program. Past a
// bound the reader stops that file with an error that names the file and
// line (FileFormat::GetReadError); what it read before stays, and so do the
// other layers.
struct ReadLimits {
    // Features of one file, repeated and stepped copies included; a region
    // counts once per vertex of its loops.
    long long maxFeatures = 20000000;
    // Copies that one repeat makes: an Excellon R<n>, the grid of one
    // step-and-repeat block.
    long long maxRepeatCopies = 1000000;
};

// The process-wide setting; readers take it when they start.
ReadLimits GetReadLimits();
void SetReadLimits(const ReadLimits& limits);

// Counts the features that one reader makes against the file's bound.
class FeatureBudget {
public:
    FeatureBudget();
    // Takes n more features; false, taking none, when they would pass the
    // bound.
    bool Take(long long n);
    long long Limit() const { return m_limit; }

private:
    long long m_limit;
    long long m_used = 0;
};

// Records on the format why its file was not read to the end, as
// "<file name>, line <n>: <reason>; the rest of the file is not read", and
// logs it as a warning.
void StopReading(FileFormat* format, int line, const std::string& reason);

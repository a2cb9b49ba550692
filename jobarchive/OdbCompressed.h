#pragma once

#include <string>

// Reads a features file of a job: the plain file when it exists, otherwise
// the file of the same name with ".Z" appended (compress or gzip data),
// expanded in memory. With compressedFirst the ".Z" file is read when it
// exists and the plain file only without it (a job that holds both was
// compressed after the plain file was written). The job folder is never
// written. False when neither can be read.
bool ReadOdbFeaturesText(const std::string& path, std::string& text, bool compressedFirst = false);

// Expands compress (.Z) or gzip data held in memory; false for data in
// neither form or data that expands beyond kMaxExpandedBytes.
bool ExpandCompressedData(const std::string& packed, std::string& text);

constexpr std::size_t kMaxExpandedBytes = std::size_t(1) << 31;

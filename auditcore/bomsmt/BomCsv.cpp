/*
 * Splits a CSV line into fields with one forward scan and writes a field back in quoted form;
 * because both treat a doubled quote as one quote, a quoted field splits back to the same text.
 */
#include "auditcore/bomsmt/BomCsv.h"

std::vector<std::string> SplitCsvLine(const std::string& line) {
    std::vector<std::string> fields;
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        std::string field;
        if (line[i] == '"') {
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    // The pair is tested before the closing quote, so "a""b" gives a"b and not a
                    // field that ends after a.
                    if (i + 1 < n && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        }
        while (i < n && line[i] != ',') field += line[i++];
        fields.push_back(std::move(field));
        if (i < n) ++i;  // the comma; one at the very end adds nothing
    }
    return fields;
}

std::string QuoteCsvField(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

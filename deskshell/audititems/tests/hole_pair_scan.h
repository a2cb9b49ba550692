#pragma once
// An Excellon hit reader and a nearest-neighbour scan of hole pairs, written
// apart from the hole analyser: the real-data audit test checks the
// hole-to-hole log cells against it.

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace holepairs {

struct Hit {
    double x = 0.0;
    double y = 0.0;
    double dia = 0.0;
};

// The number format of a drill file whose coordinates carry every digit
// (no zero suppression): `decimals` of them after the point, in mm or inch.
struct HitFormat {
    int decimals;
    bool inch;
};

inline double FixedDigits(const std::string& text, const HitFormat& f) {
    return std::stod(text) / std::pow(10.0, f.decimals) * (f.inch ? 25.4 : 1.0);
}

// The number after `letter` up to the next letter, or "" when absent.
inline std::string FieldOf(const std::string& line, char letter) {
    const std::size_t at = line.find(letter);
    if (at == std::string::npos) return std::string();
    std::size_t end = at + 1;
    while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '-' ||
                                 line[end] == '+' || line[end] == '.'))
        ++end;
    return line.substr(at + 1, end - at - 1);
}

// The hits of an Excellon file whose tool sizes stand in its comment table
// (";T01 Holesize 1. = 12.000000 ... MILS" or "... MM"); "R<n>" repeats a
// hit n times, each moved by the given offsets from the one before.
inline std::vector<Hit> ReadHits(const std::string& path, const HitFormat& format) {
    std::ifstream in(path);
    std::string line;
    std::map<int, double> tools;
    double dia = 0.0;
    Hit last;
    std::vector<Hit> hits;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(";T", 0) == 0 && line.find("Holesize") != std::string::npos) {
            const double size = std::stod(line.substr(line.find('=') + 1));
            tools[std::stoi(line.substr(2))] = line.find("MILS") != std::string::npos ? size * 0.0254 : size;
        } else if (line.size() > 1 && line[0] == 'T' && std::isdigit(static_cast<unsigned char>(line[1]))) {
            dia = tools.count(std::stoi(line.substr(1))) ? tools[std::stoi(line.substr(1))] : 0.0;
        } else if (!line.empty() && (line[0] == 'X' || line[0] == 'Y')) {
            const std::string x = FieldOf(line, 'X'), y = FieldOf(line, 'Y');
            if (!x.empty()) last.x = FixedDigits(x, format);
            if (!y.empty()) last.y = FixedDigits(y, format);
            last.dia = dia;
            hits.push_back(last);
        } else if (line.size() > 1 && line[0] == 'R' && std::isdigit(static_cast<unsigned char>(line[1]))) {
            const std::string dx = FieldOf(line, 'X'), dy = FieldOf(line, 'Y');
            const int times = std::stoi(FieldOf(line, 'R'));
            for (int i = 0; i < times; ++i) {
                if (!dx.empty()) last.x += FixedDigits(dx, format);
                if (!dy.empty()) last.y += FixedDigits(dy, format);
                hits.push_back(last);
            }
        }
    }
    return hits;
}

inline double EdgeDistance(const Hit& a, const Hit& b) {
    return std::hypot(a.x - b.x, a.y - b.y) - a.dia / 2 - b.dia / 2;
}

// Pair classes in the order of the hole-to-hole log cells.
enum PairClass { kSameNetVia = 0, kDifferentNetVia = 1, kComponent = 2 };

// What the items know of a hole beyond its hit: whether it counts as a via
// and its board net.
struct HoleFacts {
    bool via = false;
    int boardNet = -1;
};

inline int ClassOf(const HoleFacts& a, const HoleFacts& b) {
    if (!a.via || !b.via) return kComponent;
    return a.boardNet == b.boardNet ? kSameNetVia : kDifferentNetVia;
}

// Per class, the smallest nearest-neighbour gap: `low` over the holes whose
// nearest neighbours (ties included) have that class, `high` over the
// holes whose nearest neighbours all have it. They differ only when a hole
// has equally near neighbours of two classes.
struct ClassMinimum {
    double low = std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

// Each hole's nearest neighbour within `reach`, skipping the holes joined
// to it through touching holes (one net of the drill layer).
inline std::array<ClassMinimum, 3> ScanPairs(const std::vector<Hit>& hits, const std::vector<HoleFacts>& facts,
                                             double reach, double touchGap) {
    std::vector<std::size_t> group(hits.size());
    std::iota(group.begin(), group.end(), 0);
    auto root = [&](std::size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < hits.size(); ++i)
        for (std::size_t j = i + 1; j < hits.size(); ++j)
            if (EdgeDistance(hits[i], hits[j]) <= touchGap) group[root(i)] = root(j);
    std::array<ClassMinimum, 3> out;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        double best = std::numeric_limits<double>::infinity();
        std::array<bool, 3> classes{};
        for (std::size_t j = 0; j < hits.size(); ++j) {
            if (root(i) == root(j)) continue;
            const double d = EdgeDistance(hits[i], hits[j]);
            if (d > reach || d > best + 1e-9) continue;
            if (d < best - 1e-9) classes = {};
            best = std::min(best, d);
            classes[ClassOf(facts[i], facts[j])] = true;
        }
        const int kinds = classes[0] + classes[1] + classes[2];
        for (int c = 0; c < 3; ++c) {
            if (!classes[c]) continue;
            out[c].low = std::min(out[c].low, best);
            if (kinds == 1) out[c].high = std::min(out[c].high, best);
        }
    }
    return out;
}

}  // namespace holepairs

/*
 * Builds a small ODB++ job as text in memory, packs it into a gzip tar and reads results back for
 * the tests. OrderJobFiles turns a spec into pairs of path and text, WriteTgz stores those pairs
 * in the order given, and WriteOrderJob joins the two under a test's temporary folder. On the
 * reading side ReadCsv drives ReadCsvRecord through one shared position in the text. A failed
 * archive shows as an empty path, so a test has to check the path before using it.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/testsupport/TestTempDir.h"

// Binary mode keeps line ends as they are on disk, so byte comparisons hold. A file that cannot be
// opened gives an empty string, the same as an empty file.
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A minimal ODB++ job, in millimetres: steps with a rectangular profile and
// layers gtl, gbl, drl, gko (with the customer's copies "gtl+1" and "gbl+1"
// when asked, inner layers "l2", "l3", ... and mask and silk layers when
// asked). Every copper layer holds columns of pads at the pitch joined by
// tracks; the drill layer a via under every pad of the first and last row.
struct OrderJobSpec {
    std::string jobName = "b77";
    // Each name gets a matrix column and a folder of its own; the contents of the folders are
    // identical.
    std::vector<std::string> steps{"edit"};
    bool originals = true;
    int innerLayers = 0;
    bool maskAndSilk = false;
    double width = 30.0;   // profile size, mm
    double height = 20.0;
    double pitch = 4.0;    // pad pitch, mm
    std::vector<std::string> extraCopper;  // more copper layers, e.g. impedance traces "gtl-1"
};

// The pairs come as the matrix, misc/info, then for each step its profile, header and layers. A
// default spec has six layers and one step, so it gives 2 + (2 + 6) = 10 files.
inline std::vector<std::pair<std::string, std::string>> OrderJobFiles(const OrderJobSpec& spec) {
    // Both pointers are borrowed: they point at literals, at innerNames or at strings of the spec,
    // which all outlive the list.
    struct Layer {
        const char* name;
        const char* type;
    };
    std::vector<Layer> layers{{"gtl", "SIGNAL"}, {"gbl", "SIGNAL"}, {"drl", "DRILL"}, {"gko", "ROUT"}};
    std::vector<std::string> innerNames;
    // Numbering starts at 2, so innerLayers = 2 gives "l2" and "l3".
    for (int i = 0; i < spec.innerLayers; ++i) innerNames.push_back("l" + std::to_string(i + 2));
    // This has to be a second loop. Taking c_str() while innerNames still grows would leave
    // dangling pointers once the vector moves its strings.
    for (const std::string& name : innerNames) layers.push_back({name.c_str(), "SIGNAL"});
    if (spec.maskAndSilk) {
        layers.push_back({"gts", "SOLDER_MASK"});
        layers.push_back({"gbs", "SOLDER_MASK"});
        layers.push_back({"gto", "SILK_SCREEN"});
        layers.push_back({"gbo", "SILK_SCREEN"});
    }
    for (const std::string& name : spec.extraCopper) layers.push_back({name.c_str(), "SIGNAL"});
    if (spec.originals) {
        layers.push_back({"gtl+1", "SIGNAL"});
        layers.push_back({"gbl+1", "SIGNAL"});
    }
    // Rows and columns count from 1 in list order, not in stack order: by default gtl is row 1,
    // gbl 2, drl 3, gko 4, and the copies "gtl+1" and "gbl+1" are 5 and 6.
    std::ostringstream matrix;
    int column = 1;
    for (const std::string& step : spec.steps) matrix << "STEP {\n COL=" << column++ << "\n NAME=" << step << "\n}\n";
    int row = 1;
    for (const Layer& layer : layers)
        matrix << "LAYER {\n ROW=" << row++ << "\n CONTEXT=BOARD\n TYPE=" << layer.type << "\n NAME=" << layer.name
               << "\n POLARITY=POSITIVE\n}\n";

    const std::string root = spec.jobName + "/";
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back(root + "matrix/matrix", matrix.str());
    files.emplace_back(root + "misc/info", "JOB_NAME=" + spec.jobName + "\nUNITS=MM\n");
    const double w = spec.width;
    const double h = spec.height;
    std::ostringstream profile;
    // The contour starts at the origin and its last segment returns there, so the profile is
    // closed.
    profile << "UNITS=MM\nS P 0\nOB 0 0 I\nOS " << w << " 0\nOS " << w << " " << h << "\nOS 0 " << h
            << "\nOS 0 0\nOE\nSE\n";
    const double p = spec.pitch;
    std::ostringstream copper;
    std::ostringstream mask;
    std::ostringstream silk;
    // Under UNITS=MM the symbol sizes are micrometres: $0 is a 0.2 mm track and $1 a 1 mm pad. The
    // records below pick them by index. The 1.2 mm mask opening leaves 0.1 mm around a pad.
    copper << "UNITS=MM\n$0 r200\n$1 r1000\n";
    mask << "UNITS=MM\n$0 r1200\n";
    silk << "UNITS=MM\n$0 r150\n";
    // Pads start 2 mm from the edges; the x bound is strict while the y bound includes equality.
    // At 30 x 20 mm and pitch 4 that gives x = 2 to 26 and y = 2 to 18, so 7 columns of 5 pads.
    // The pitch must be above zero, as it is what ends these loops.
    for (double x = 2.0; x + 2.0 < w; x += p) {
        double last = 2.0;
        for (double y = 2.0; y + 2.0 <= h; y += p) {
            copper << "P " << x << " " << y << " 1 P 0 0\n";
            mask << "P " << x << " " << y << " 0 P 0 0\n";
            // A track joins a pad to the one before it, so the first row has none: 5 pads in a
            // column give 4 tracks.
            if (y > 2.0) copper << "L " << x << " " << last << " " << x << " " << y << " 0 P 0\n";
            last = y;
        }
        // The silk strokes stand halfway between columns, 0.8 mm long, so at the default pitch
        // they stay clear of pads and mask openings.
        silk << "L " << (x + p / 2) << " 1 " << (x + p / 2) << " 1.8 0 P 0\n";
    }
    std::ostringstream drill;
    drill << "UNITS=MM\n$0 r500\n";
    for (double x = 2.0; x + 2.0 < w; x += p) {
        // The last row is found with the same bounds as the copper loop, so the two have to change
        // together or the vias miss their pads. By default the holes lie at y = 2 and y = 18; when
        // one row fits, both records fall on the same point.
        double last = 2.0;
        for (double y = 2.0; y + 2.0 <= h; y += p) last = y;
        drill << "P " << x << " 2 0 P 0 0\nP " << x << " " << last << " 0 P 0 0\n";
    }
    std::ostringstream outline;
    outline << "UNITS=MM\n$0 r200\nL 0 0 " << w << " 0 0 P 0\nL " << w << " 0 " << w << " " << h << " 0 P 0\nL " << w
            << " " << h << " 0 " << h << " 0 P 0\nL 0 " << h << " 0 0 0 P 0\n";
    for (const std::string& step : spec.steps) {
        const std::string folder = root + "steps/" + step + "/";
        files.emplace_back(folder + "profile", profile.str());
        files.emplace_back(folder + "stephdr", "UNITS=MM\nX_DATUM=0\nY_DATUM=0\n");
        for (const Layer& layer : layers) {
            const std::string type = layer.type;
            // The body depends on the type alone, so inner layers, extra copper and the "+1"
            // copies all carry the same copper as gtl. ROUT takes the final branch.
            const std::string body = type == "SIGNAL"        ? copper.str()
                                     : type == "DRILL"       ? drill.str()
                                     : type == "SOLDER_MASK" ? mask.str()
                                     : type == "SILK_SCREEN" ? silk.str()
                                                             : outline.str();
            files.emplace_back(folder + "layers/" + layer.name + "/features", body);
        }
    }
    return files;
}

// Packs the files into a gzip-compressed tar at `path`.
inline bool WriteTgz(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
    struct archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    // After the first failure the && skips further writes, while the loop still frees the entries
    // it makes.
    bool ok = true;
    for (const auto& [name, body] : files) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        // The tar header stores the size, so it must be set before the header is written.
        archive_entry_set_size(entry, static_cast<la_int64_t>(body.size()));
        archive_entry_set_perm(entry, 0644);
        ok = ok && archive_write_header(a, entry) == ARCHIVE_OK;
        // Comparing the count with the body size also catches a short write.
        if (!body.empty()) ok = ok && archive_write_data(a, body.data(), body.size()) == la_ssize_t(body.size());
        archive_entry_free(entry);
    }
    // Closing stands first in the expression so that it runs even after a failure; it writes the
    // end of the archive and can itself fail.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

inline std::string WriteOrderJob(const platform::testing::TestTempDir& dir, const std::string& fileName,
                                 const OrderJobSpec& spec = OrderJobSpec()) {
    const std::string path = dir.Path(fileName);
    // Libarchive does not create folders, so this lets fileName contain subfolders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return WriteTgz(path, OrderJobFiles(spec)) ? path : std::string();
}

// The fields of one CSV record as RFC 4180 reads them, from `pos`, which
// moves past the record's line end.
inline std::vector<std::string> ReadCsvRecord(const std::string& text, std::size_t& pos) {
    // Starting with one empty field keeps back() valid. The record a,"b ""c""", gives three
    // fields: a, then b "c", then an empty one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (quoted) {
            // The doubled quote has to be tested before the single one, which would otherwise end
            // the quoted part too early.
            if (c == '"' && pos + 1 < text.size() && text[pos + 1] == '"') {
                fields.back() += '"';
                ++pos;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\n') {
            // The break skips the loop's own increment, so the line end is stepped over here.
            ++pos;
            break;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A record consumes at least one character, so the loop ends. A final line end adds no empty
// record: "a\nb\n" gives two records, and empty text gives none.
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::size_t pos = 0;
    while (pos < text.size()) records.push_back(ReadCsvRecord(text, pos));
    return records;
}

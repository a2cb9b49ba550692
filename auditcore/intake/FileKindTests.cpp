/*
 * Classifies a file by its name against fixed word lists, or by its content against a few line
 * patterns. The three content checks share one path: LineSource opens the file, MatchGerberEnd
 * must find an end code in its last bytes and rewinds it, and then each line may set flags that
 * stay set until enough of them hold. Cheap character tests stand in front of the line patterns,
 * which are run only while their flag is unset. The name checks compare lower case with lower case
 * and depend on RecognitionLists::Fill having run, because an empty list matches nothing.
 */
#include "auditcore/intake/FileKindTests.h"

#include <algorithm>
#include <cstring>
#include <locale>
#include <regex>

#include "boardkit/model/ZrStringUtil.h"

namespace intake {
namespace {

const char* const kJunkFolders = "__Previews;History;__MACOSX;BacktoSingle;.SVN;.ncs;bom;pick place;";
// JunkFileCheck looks for these entries anywhere in the lower-cased name, so a short one reaches
// far: "sol.txt" also catches "topsol.txt".
const char* const kJunkFiles =
    "status report.txt;report.txt;bom for;pick Place;Report-Drill.Txt;nc_param.txt;art_param.txt;gaikei.txt;"
    "presi.txt;prt.txt;psilk.txt;sol.txt;solresi.txt;place_txt.txt;place_text.txt;CADCAM READ-ME.TXT;REPORT.txt;"
    "BSH_Content.txt;VersionHistoryLog.txt;ARTWORK_LOG.txt;nc_tools_auto;art_aper.txt;Thumbs.db;master.tag;"
    "ncroutebits_auto.txt;eco.txt;slot-hole.txt;vb_ais.txt;.DS_Store;Notes.txt;Free Documents.outjob;devices.dml;"
    "GerberPlot.gpf;vssver.scc;pnp.txt;Net Status;";
// Compared with the whole text after the last dot, so "log,1" fits a name such as "board.log,1".
// "max" stands here too, but JunkFileCheck lets design suffixes go before it consults this list.
const char* const kJunkSuffixes =
    "apr_lib;rep;preview;viewstate;OutputStatus;htm;apr;ap;drr;lst;ldp;rul;lib;outjob;log;csv;bom;hyp;eco;err;gpi;"
    "dts;nac;dsn;phl;ptb;rpt;gtd;lis;ipc;xml;sch;net;whl;tool;info;lnk;lck;ini;inf;bak;cfg;drc;prjpcb;ldb;max;gvp;"
    "gpf;opj;dbk;gcm;php;pen;ftf;pcf;tcf;pro;dlt;if2;dtb;dat;step;at;ab;am;ad;ag;md;ako;gmf;epf;dff;ppm;bin;tol;fzz;"
    "mop;idb;idl;iml;reg;ocx;b#;s#;gap;hkp;url;mat;exe;dll;scr;orig;hfss;kpj;bpf;$$$;cir;DJR;dmp;dni;em;pkp;prt;reu;"
    "sav;usr;jrl;wrl;cnv;did;SchDoc;gbrjob;PcbDocPreview;SchLib;PcbLib;PrjPcbStructure;log,1;log,2;log,3;IntLib;"
    "cfg,1;";
const char* const kJunkSuffixes2 = "drl;tmp;drp;dri;pos;csm;do;fas;gjr;w;map;ps;svg;scc;prt;";
const char* const kDescriptionSuffixes =
    "pdf;png;gnp;jpg;rtf;doc;docx;xls;xlsx;xlsm;bmp;gif;jpeg;wps;xps;ppt;pptx;mpd;vsd;vhd;dxf;dwg;cad;lay6;lyt;kcd;"
    "lbk;cvg;gwk;lbr;";

// Design-file suffixes that are never junk: they go to the design-file test.
const char* const kDesignSuffixes[] = {"pcb", "pcbdoc", "ddb", "cam", "brd", "asc",
                                       "job", "bkp", "cad", "max", "min"};

std::regex CompileRegex(const char* pattern) {
    std::regex re;
    // The locale has to be set before the pattern: imbue on a std::regex drops a pattern assigned
    // earlier. The classic locale keeps matching independent of the global one.
    re.imbue(std::locale::classic());
    re.assign(pattern, std::regex::ECMAScript | std::regex::optimize);
    return re;
}

// Compiled once; function-local statics are initialised thread-safely.
struct Patterns {
    std::regex gerberEnd = CompileRegex("M0?2|M0[012]|M30");
    // The closing "*" is required and only a D code may come between it and the numbers:
    // "X100Y200D01*" and "X100D02*" match, "X100Y200I5J0D01*" does not.
    std::regex coordinate = CompileRegex("X[+-]?\\d+(Y[+-]?\\d+)?(D\\d+)?\\*");
    // Also fits the Y part of a pair, so the one line "X100Y200D01*" satisfies both coordinate
    // patterns.
    std::regex yCoordinate = CompileRegex("Y[+-]?\\d+(D\\d+)?\\*");
    // The "^" binds only the MO form; G70 and G71 count anywhere in the line.
    std::regex unit = CompileRegex("^[\\*%]?%?MO(IN|MM)|G70|G71");
    std::regex aperture = CompileRegex("^[\\*%]ADD\\d+.*\\*|G36");
    std::regex toolDefinition = CompileRegex("^T\\d+.*C(\\d+|(\\.\\d+))");
    std::regex toolComment = CompileRegex("^;.+Holesize.+\\d+.+=.+Tolerance");
    // The line end is part of the pattern. "T01\n" matches as it stands, "T01\r\n" in the second
    // pass of Search, which leaves out the line feed. A last line "T01" with no line end does not
    // match.
    std::regex toolSelection = CompileRegex("^T\\d+(\\n|\\r)$");
    std::regex drillX = CompileRegex("X[+-]?\\d+(\\.)?\\d*(Y[+-]?\\d+(\\.)?\\d*)?(\\*)?");
    std::regex drillY = CompileRegex("Y[+-]?\\d+(\\.)?\\d*(\\*)?");
};

const Patterns& P() {
    static const Patterns patterns;
    return patterns;
}

bool ContainsText(const std::string& line, char c) { return line.find(c) != std::string::npos; }
bool ContainsText(const std::string& line, const char* s) { return line.find(s) != std::string::npos; }

// The D-code test written out by hand (a regular expression per line made
// large files crawl): "D" with 2 to 5 digits and then "*", or "G36"; with
// `g54` also "G54D" with at least 2 digits.
bool HasDCode(const std::string& line, bool g54) {
    if (ContainsText(line, "G36")) return true;
    // Every "D" is tried in turn: in "ADD10*" the first has no digits behind it and the second
    // matches. "D1*" has too few digits, and "G54D10" without a "*" counts only with `g54`.
    for (std::size_t i = line.find('D'); i != std::string::npos; i = line.find('D', i + 1)) {
        std::size_t end = i + 1;
        while (end < line.size() && IsAsciiDigit(line[end])) ++end;
        const std::size_t digits = end - i - 1;
        if (digits >= 2 && digits <= 5 && end < line.size() && line[end] == '*') return true;
        if (g54 && digits >= 2 && i >= 3 && line.compare(i - 3, 3, "G54") == 0) return true;
    }
    return false;
}

// What the tool-definition and tool-comment patterns need at least.
bool MayDefineTool(const std::string& line) {
    // Reading line[1] relies on the caller having skipped lines shorter than two bytes. A line
    // refused here could not match either pattern, so the filter saves time without changing the
    // result; keep it in step with them.
    if (line[0] == 'T') return IsAsciiDigit(line[1]) && ContainsText(line, 'C');
    return line[0] == ';' && ContainsText(line, "Holesize") && ContainsText(line, "Tolerance");
}

// Searches anywhere in the line; "$" also matches just before the line's
// final line feed.
bool Search(const std::string& line, const std::regex& re) {
    if (std::regex_search(line, re)) return true;
    if (!line.empty() && line.back() == '\n')
        return std::regex_search(line.begin(), line.end() - 1, re);
    return false;
}

// Reads lines as a 1024-byte line buffer does: up to and including a line
// feed, at most 1023 bytes. The stream belongs to this reader alone, so it is
// read without the per-byte stream lock.
class LineSource {
public:
    explicit LineSource(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {}
    ~LineSource() {
        if (m_file) std::fclose(m_file);
    }
    // A copy would hold the same FILE pointer and close it a second time.
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;
    std::FILE* file() const { return m_file; }
    bool Next(std::string& line) {
        line.clear();
        int c = 0;
        // The rest of a longer line comes back as the next line, and its own first character then
        // decides whether a check looks at it. The file must be open, which callers test through
        // file().
        while (line.size() < 1023 && (c = getc_unlocked(m_file)) != EOF) {
            line += static_cast<char>(c);
            if (c == '\n') break;
        }
        // A last line without a line feed is still delivered; only a read that yields no byte ends
        // the caller's loop.
        return !line.empty();
    }

private:
    std::FILE* m_file;
};

bool InSet(char c, const char* set) { return c != 0 && std::char_traits<char>::find(set, std::strlen(set), c); }

bool SuffixIn(const std::vector<std::string>& list, const std::string& name) {
    // A name without a dot gives an empty suffix, which matches nothing because FillConfig drops
    // empty entries.
    const std::string suffix = NameSuffix(name);
    return std::find(list.begin(), list.end(), suffix) != list.end();
}

}  // namespace

void RecognitionLists::FillConfig(const std::string& text, std::vector<std::string>& out) {
    out.clear();
    std::size_t start = 0;
    // "a;;B;" gives "a" and "b". With "<=" the round after a trailing ";" still runs, finds an
    // empty piece and moves start past the end, which stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(LowerAscii(text.substr(start, end - start)));
        start = end + 1;
    }
}

void RecognitionLists::Fill() {
    FillConfig(kJunkFolders, vecJunkFolders);
    FillConfig(kJunkFiles, vecJunkFiles);
    FillConfig(kJunkSuffixes, vecJunkSuffixes);
    FillConfig(kJunkSuffixes2, vecJunkSuffixes2);
    FillConfig(kDescriptionSuffixes, vecDescriptionSuffixes);
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string NameSuffix(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : LowerAscii(name.substr(dot + 1));
}

long FindValidCharacterPos(std::FILE* file) {
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long n = std::ftell(file);
    long count = 0;
    // Steps back from the last byte until one is not filler: "M30\r\n" gives 2. The file position
    // is left wherever the walk stopped.
    for (long pos = n - 1; pos > 0; --pos) {
        if (std::fseek(file, pos, SEEK_SET) != 0) break;
        const int c = std::getc(file);
        if (c != '\t' && c != '\n' && c != '\r' && c != 26 && c != ' ') break;
        ++count;
    }
    return count;
}

bool MatchGerberEnd(std::FILE* file) {
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return false;
    const long n = std::ftell(file);
    if (n <= 0) return false;
    const long w = FindValidCharacterPos(file);
    // Takes the last 8 bytes in front of the filler: with 1000 bytes and 2 of filler it reads 990
    // to 997. A file too short for that is read from its start, and fread then returns fewer
    // bytes.
    const long start = (w + 8 < n) ? n - w - 8 : 0;
    char bytes[9] = {};
    if (std::fseek(file, start, SEEK_SET) != 0) return false;
    const std::size_t got = std::fread(bytes, 1, 8, file);
    // The text stops at the first zero byte, so an end code behind one is not seen.
    const std::string tail(bytes, std::find(bytes, bytes + got, '\0'));
    // The content checks go on to read lines from this same handle and would otherwise start near
    // the end of the file.
    std::rewind(file);
    return std::regex_search(tail, P().gerberEnd);
}

bool Rs274dFileCheck(const std::string& path) {
    LineSource src(path);
    if (!src.file() || !MatchGerberEnd(src.file())) return false;
    const Patterns& p = P();
    bool coordinate = false, yCoordinate = false, dCode = false;
    std::string line;
    // The three flags may come from different lines in any order, or from a single one:
    // "X100Y200D01*" sets them all. No format statement is asked for, so a complete RS-274X file
    // can pass here as well.
    while (src.Next(line)) {
        if (line.size() < 2 || line.compare(0, 3, "G04") == 0) continue;
        if (!InSet(line[0], "%*DGMXY")) continue;
        // Literal pre-filters: each pattern needs these characters.
        if (!coordinate && ContainsText(line, 'X') && ContainsText(line, '*')) coordinate = Search(line, p.coordinate);
        if (!yCoordinate && ContainsText(line, 'Y') && ContainsText(line, '*'))
            yCoordinate = Search(line, p.yCoordinate);
        if (!dCode) dCode = HasDCode(line, true);
        if (coordinate && yCoordinate && dCode) return true;
    }
    return false;
}

bool Rs274xFileCheck(const std::string& path, int& headerMode) {
    LineSource src(path);
    if (!src.file() || !MatchGerberEnd(src.file())) return false;
    const Patterns& p = P();
    bool fs = false, unit = false, aperture = false, coordinate = false, yCoordinate = false, dCode = false;
    bool holds = false;
    std::string line;
    while (src.Next(line)) {
        if (line.size() < 2 || line.compare(0, 3, "G04") == 0) continue;
        if (InSet(line[0], "%*DGMXY")) {
            // The first FS line is kept away from the coordinate patterns below, because
            // "%FSLAX24Y24*%" contains "X24Y24*" and would pass for a coordinate.
            if (!fs && ContainsText(line, "FS")) {
                fs = true;
                if (!unit) {
                    if (!ContainsText(line, "MO")) continue;  // no decision on this line
                    unit = true;
                }
            } else if (!unit && (ContainsText(line, "MO") || ContainsText(line, "G7")) && Search(line, p.unit)) {
                unit = true;
            } else {
                if (!aperture && (ContainsText(line, "AD") || ContainsText(line, "G36")))
                    aperture = Search(line, p.aperture);
                if (!coordinate && ContainsText(line, 'X') && ContainsText(line, '*'))
                    coordinate = Search(line, p.coordinate);
                if (!yCoordinate && ContainsText(line, 'Y') && ContainsText(line, '*'))
                    yCoordinate = Search(line, p.yCoordinate);
                if (!dCode) dCode = HasDCode(line, false);
            }
        }
        if (fs && unit) {
            if (aperture && coordinate && yCoordinate && dCode) {
                headerMode = 0;
                return true;  // every flag is set: later lines cannot change the decision
            }
            // A provisional answer: reading goes on, and mode 0 replaces it if all the flags get
            // set later. Once given it is not withdrawn, since `holds` is not reset when
            // coordinates turn up.
            if (!coordinate && !yCoordinate) {
                headerMode = 1;
                holds = true;
            }
        }
    }
    return holds;
}

bool ExcellonFileCheck(const std::string& path) {
    LineSource src(path);
    if (!src.file() || !MatchGerberEnd(src.file())) return false;
    const Patterns& p = P();
    bool tool = false, selection = false, x = false, y = false;
    std::string line;
    while (src.Next(line)) {
        if (line.size() < 2 || !InSet(line[0], ";GTXY")) continue;
        // Longer lines are not tried against the tool patterns, but they can still supply
        // coordinates.
        const bool shortLine = line.size() < 100;
        if (!tool && shortLine && MayDefineTool(line) &&
            (Search(line, p.toolDefinition) || Search(line, p.toolComment))) {
            tool = true;
            continue;
        }
        if (!selection && shortLine && line[0] == 'T' && Search(line, p.toolSelection)) {
            selection = true;
            continue;
        }
        // X and Y may come from separate lines, as a drill file can leave out a coordinate that
        // has not changed.
        if (!x && ContainsText(line, 'X')) x = Search(line, p.drillX);
        if (!y && ContainsText(line, 'Y')) y = Search(line, p.drillY);
        // Coordinates may precede the tool. The line that first sets a tool flag has already gone
        // on to the next one, so the answer falls on a later line.
        if ((tool || selection) && x && y) return true;
    }
    return false;
}

bool JunkFileCheck(const RecognitionLists& lists, const std::string& name) {
    const std::string suffix = NameSuffix(name);
    // Design suffixes go first, so "bom for board.pcb" is not junk although it contains the entry
    // "bom for".
    for (const char* design : kDesignSuffixes)
        if (suffix == design) return false;
    const std::string lower = LowerAscii(name);
    for (const std::string& entry : lists.vecJunkFiles)
        if (lower.find(entry) != std::string::npos) return true;
    return SuffixIn(lists.vecJunkSuffixes, name);
}

bool JunkFileCheck2(const RecognitionLists& lists, const std::string& name) {
    return SuffixIn(lists.vecJunkSuffixes2, name);
}

bool DescriptionFileCheck(const RecognitionLists& lists, const std::string& name) {
    return SuffixIn(lists.vecDescriptionSuffixes, name);
}

bool CheckFileBySuffix(const std::string& name, const std::string& suffix) {
    if (name.empty() || suffix.empty() || name.find('.') == std::string::npos) return false;
    // The suffix is expected without its dot: ".drl" would match no name, as NameSuffix returns
    // only what follows the dot.
    return NameSuffix(name) == LowerAscii(suffix);
}

}  // namespace intake

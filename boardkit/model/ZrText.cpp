/*
 * Lays a string out as stroke-font lines, keeps those lines as the text's geometry and moves them
 * with it. GenerateText and GenerateTextGeo both go through Layout, which hands each stroke to a
 * callback. TransFormBy asks IsNeedUpdate to expand the variables and, when there are some,
 * rebuilds the lines from the reference position and replays m_placement, so code that moves the
 * lines must also update that matrix. Text, font, sizes and font reader must be set before lines
 * are generated.
 */
#include "boardkit/model/ZrText.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

bool SystemLocalTime(std::tm& out) {
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) return false;
    return localtime_r(&now, &out) != nullptr;
}

// Never null, because SetLocalTimeSource turns null into the system clock, so IsNeedUpdate calls
// it unchecked.
std::atomic<ZrText::LocalTimeSource> g_timeSource{&SystemLocalTime};

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Printf2(const char* format, int a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}

std::string Printf3(const char* format, int a, int b, int c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

// Seven decimals without regard to the locale; trailing zeros after the
// point are removed, and the point when no digit remains.
std::string Coordinate(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 7);
    // A value too long for the buffer gives an empty string. 25.4 is written as 25.4000000 and
    // trimmed to 25.4; 3 loses its point as well.
    std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

// The first occurrence is found in any letter case; later ones only as the
// variable is written, searched from just after each inserted value.
bool ReplacePass(std::string& text, const std::string& variable, const std::string& value) {
    // Lower keeps the length, so an offset in the lowered copy fits the original. The variable
    // must be given in lower case to be found here.
    std::size_t pos = Lower(text).find(variable);
    if (pos == std::string::npos) return false;
    while (pos != std::string::npos) {
        text.replace(pos, variable.size(), value);
        pos = text.find(variable, pos + value.size());
    }
    return true;
}

}  // namespace

ZrText* ZrText::Create() {
    return new ZrText();
}

void ZrText::SetLocalTimeSource(LocalTimeSource source) {
    g_timeSource.store(source ? source : &SystemLocalTime);
}

ZrText::~ZrText() {
    ReleaseLines();
}

void ZrText::Release() {
    delete this;
}

void ZrText::ReleaseLines() {
    for (ZrSeg* l : m_lines) l->Release();
    m_lines.clear();
}

template <class Sink>
void ZrText::Layout(const std::string& text, Sink&& sink) {
    if (!m_pFontParse) return;
    m_pFontParse->SetFontName(m_font);
    if (!m_pFontParse->GetCurrentFont()) return;
    const double xs = m_pFontParse->GetXsize(), ys = m_pFontParse->GetYsize();
    // A font without a cell size would place the strokes at infinity.
    if (!(xs > 0) || !(ys > 0)) return;
    const double off = m_pFontParse->GetOffSet();
    const BoundBox b = m_pFontParse->GetBox();
    const double w = m_widthFactor;
    // The stroke width is taken off the cell and half of it added to the origin, which keeps the
    // ink inside the cell. With width 10, stroke 2 and xs 4, sx is 2: a glyph 4 units wide runs
    // from 1 to 9 and its ink from 0 to 10.
    const double sx = (m_charWidth - w) / xs, sy = (m_charHeight - w) / ys;
    double tx = m_refPosition.x + w / 2;
    const double ty = m_refPosition.y + w / 2;
    // The step scales the font's gap with the cell: off 1, xs 4 and width 10 give 12.5. Each byte
    // of the text takes one step, even without strokes.
    const double advance = (off + xs) * m_charWidth / xs;
    std::vector<FontFormat> strokes;
    for (char c : text) {
        strokes.clear();
        m_pFontParse->GetLineCollectionChar(c, strokes);
        for (const FontFormat& f : strokes) {
            const AcGePoint2d s((f.start.x - b.minx) * sx + tx, (f.start.y - b.miny) * sy + ty);
            const AcGePoint2d e((f.end.x - b.minx) * sx + tx, (f.end.y - b.miny) * sy + ty);
            sink(s, e, f.positive);
        }
        tx += advance;
    }
}

void ZrText::GenerateText() {
    Layout(m_text, [this](const AcGePoint2d& s, const AcGePoint2d& e, bool positive) {
        ZrSeg* line = ZrSeg::Create();
        line->SetStartPoint(s);
        line->SetEndPoint(e);
        line->SetPositive(positive);
        line->SetSymbol(m_pSymbol);
        m_lines.push_back(line);
    });
    SetDirty(true);
}

// Works on the stored text, so variables come out unexpanded, and m_placement is not applied: the
// segments start at the reference position whatever moves the text has had.
std::vector<ZrGeo*> ZrText::GenerateTextGeo(double unit) {
    std::vector<ZrGeo*> out;
    Layout(m_text, [&out, unit](const AcGePoint2d& s, const AcGePoint2d& e, bool) {
        out.push_back(new ZrGeoSeg(s, e, 1.05 * unit));
    });
    return out;
}

// True whenever a variable occurs, even if its value has not changed, so TransFormBy rebuilds the
// lines on each non-identity call for such a text.
bool ZrText::IsNeedUpdate(std::string& expanded) {
    expanded = m_text;
    // These values stay when the clock fails: dates then read 00/00/00 and the time -1:-1.
    int day = 0, month = 0, year = 0, hour = -1, minute = -1, week = 0;
    std::string weekday;
    std::tm t{};
    if (g_timeSource.load()(t)) {
        static const char* const kDays[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                            "THURSDAY", "FRIDAY", "SATURDAY"};
        day = t.tm_mday;
        month = t.tm_mon + 1;
        year = t.tm_year + 1900;
        hour = t.tm_hour;
        minute = t.tm_min;
        if (t.tm_wday >= 0 && t.tm_wday < 7) weekday = kDays[t.tm_wday];
        // Weeks start on Sunday; days before the first Sunday are week 00.
        week = (t.tm_yday + 7 - t.tm_wday) / 7;
    }
    const int yy = year % 100;
    // A name stays empty when its layer, step or job is not found, and its variable is then
    // replaced by nothing.
    std::string jobName, stepName, layerName;
    if (ZrLayerref* layerref = GetOwnerLayer()) {
        if (ZrLayer* layer = layerref->GetLayer()) layerName = Upper(ZrWStringToString(layer->GetName()));
        if (auto* step = dynamic_cast<ZrStep*>(layerref->GetParent())) {
            stepName = Upper(ZrWStringToString(step->GetStepName()));
            if (ZrJob* job = step->GetJob()) jobName = Upper(ZrWStringToString(job->GetJobName()));
        }
    }
    const std::string dd = Printf2("%02d", day);
    // The order matters: a name that begins with another must come first, or $$date would eat the
    // start of $$date-mmddyy and $$x that of $$x_mm. $$dd is repeated because one pass finds only
    // the first occurrence in any letter case: in "$$DD $$Dd" the first pass replaces $$DD and the
    // second $$Dd.
    const std::pair<const char*, std::string> table[] = {
        {"$$date-ddmmyyyy", Printf3("%02d/%02d/%02d", day, month, year)},
        {"$$date-mmddyyyy", Printf3("%02d/%02d/%02d", month, day, year)},
        {"$$date-mmddyy", Printf3("%02d/%02d/%02d", month, day, yy)},
        {"$$date-ddmmyy", Printf3("%02d/%02d/%02d", day, month, yy)},
        {"$$date", Printf3("%02d/%02d/%02d", month, day, yy)},
        {"$$time", Printf2("%02d", hour) + ":" + Printf2("%02d", minute)},
        {"$$yyyy", Printf2("%02d", year)},
        {"$$yy", Printf2("%02d", yy)},
        {"$$mm", Printf2("%02d", month)},
        {"$$dd", dd},
        {"$$dd", dd},
        {"$$dd", dd},
        {"$$job", jobName},
        {"$$step", stepName},
        {"$$layer", layerName},
        {"$$x_mm", Coordinate(m_position.x)},
        {"$$y_mm", Coordinate(m_position.y)},
        {"$$x", Coordinate(m_position.x / 25.4)},
        {"$$y", Coordinate(m_position.y / 25.4)},
        {"$$week-day", weekday},
        {"$$ww", Printf2("%02d", week)},
    };
    bool replaced = false;
    for (const auto& entry : table)
        if (ReplacePass(expanded, entry.first, entry.second)) replaced = true;
    return replaced;
}

void ZrText::TransFormBy(AcGeMatrix2d matrix) {
    if (matrix.isEqualTo(AcGeMatrix2d::kIdentity)) return;
    // The position moves first so that $$x and $$y expand to the new coordinates.
    m_position.transformBy(matrix);
    std::string expanded;
    if (IsNeedUpdate(expanded)) {
        ReleaseLines();
        const std::string stored = m_text;
        // GenerateText reads m_text, so the expanded string stands in for it during the call.
        // Putting the stored one back keeps the variables for the next move.
        m_text = expanded;
        GenerateText();
        m_text = stored;
        // The fresh lines lie where the text was first laid out; they take
        // the text's placement so far before this matrix.
        for (ZrSeg* l : m_lines) l->TransFormBy(m_placement);
    }
    for (ZrSeg* l : m_lines) l->TransFormBy(matrix);
    // Updated last, since the rebuilt lines above need the placement without this matrix.
    m_placement = matrix * m_placement;
    SetDirty(true);
}

void ZrText::Rotated(AcGePoint2d centre, double angle) {
    if (std::fabs(angle) < 1e-8) return;
    const AcGeMatrix2d r = AcGeMatrix2d::rotation(angle, centre);
    // TransFormBy records the move only in m_placement, so m_transform takes the rotation here.
    m_transform = r * m_transform;
    TransFormBy(r);
}

void ZrText::Offset(double dx, double dy) {
    m_position = AcGePoint2d(m_position.x + dx, m_position.y + dy);
    const AcGeMatrix2d t = AcGeMatrix2d::translation(AcGeVector2d(dx, dy));
    m_transform = t * m_transform;
    m_placement = t * m_placement;
    for (ZrSeg* l : m_lines) l->Offset(dx, dy);
    SetDirty(true);
}

ZrEntity* ZrText::SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                                 const bool& aboutPoint) {
    const AcGePoint2d centre = aboutPoint ? point : m_position;
    const std::vector<AcGeLineSeg2d> axes = GetMirrorAixs(centre, mode);
    ZrText* target = copy ? static_cast<ZrText*>(Clone()) : this;
    if (aboutPoint) {
        AcGePoint2d p = m_position;
        target->m_position = GetMirrorPtn(p, axes);
    }
    // Passing copy false and about-point true mirrors each line in place about the one shared
    // centre, so the strokes keep their arrangement.
    for (ZrSeg* l : target->m_lines) l->SetToMirroring(centre, mode, false, true);
    for (const AcGeLineSeg2d& axis : axes) {
        const AcGeMatrix2d m = AcGeMatrix2d::mirroring(axis);
        target->m_transform = m * target->m_transform;
        target->m_placement = m * target->m_placement;
    }
    target->SetDirty(true);
    return target;
}

ZrEntity* ZrText::Clone() {
    ZrText* c = Create();
    c->m_position = m_position;
    c->m_refPosition = m_refPosition;
    c->m_font = m_font;
    c->m_charWidth = m_charWidth;
    c->m_charHeight = m_charHeight;
    c->m_widthFactor = m_widthFactor;
    c->m_text = m_text;
    c->m_version = m_version;
    c->m_pSymbol = m_pSymbol;
    c->m_transform = m_transform;
    c->m_placement = m_placement;
    c->m_pFontParse = m_pFontParse;
    c->m_angle = m_angle;
    c->m_bXMirror = m_bXMirror;
    // Symbol and font reader are shared by pointer, but the lines are cloned because each text
    // releases its own.
    c->m_lines.reserve(m_lines.size());
    for (ZrSeg* l : m_lines) c->m_lines.push_back(static_cast<ZrSeg*>(l->Clone()));
    return c;
}

BoundBox ZrText::GetBoundBox() {
    if (HasCachedBox()) return m_box;
    BoundBox b;
    for (ZrSeg* l : m_lines) b.Combine(l->GetBoundBox());
    return StoreBox(b);
}

void ZrText::Draw(ZrContext* context) {
    for (ZrSeg* l : m_lines) l->Draw(context);
}

void ZrText::TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) {
    for (ZrSeg* l : m_lines) l->TransToGeoShapes(shapes);
}

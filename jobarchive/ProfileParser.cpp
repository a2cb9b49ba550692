/*
 * Turns two text files of a step into model data: the outline becomes edges appended to the step,
 * and the step header becomes repeats and a datum point. The profile reader acts on a line as soon
 * as it is read, carrying the current point and the surface and contour flags from record to
 * record. The header reader gathers key and value pairs in a StephdrData first and applies them
 * once the file has ended. Callers set m_nUnits before Parse, because lengths are scaled to
 * millimetres with it.
 */
#include "jobarchive/ProfileParser.h"

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "jobarchive/FeatrueParser.h"

namespace {

// Edges no longer than this are dropped.
constexpr double kShortestEdge = 2.54e-4;

double Field(const std::vector<std::string>& f, std::size_t i) {
    return i < f.size() ? ReadOdbNumber(f[i]) : 0.0;
}

// An absent key reads as an empty text, which ReadOdbNumber turns into 0, so a block without DX
// gets the offset 0.
std::string Value(const std::map<std::string, std::string>& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

}  // namespace

// Attributes after the first ";" are cut off before the split: "0 0 I;ID=3" gives 0, 0 and I.
// Clearing first keeps fields of an earlier record out when the text is empty.
void SplitRecordFields(const std::string& text, std::vector<std::string>& fields) {
    fields.clear();
    const std::vector<std::string> parts = SplitString(text, ";");
    if (parts.empty()) return;
    fields = SplitString(parts[0], " ");
}

bool ProfileParser::Parse(ZrStep*& step) {
    m_ppStep = &step;
    m_bInSurface = false;
    m_bInContour = false;
    m_nContours = 0;
    ZrLineReader reader;
    if (!step || !reader.OpenFile(ZrWStringToString(m_path))) return false;
    std::string line;
    while (reader.NextLine(line)) {
        if (m_bInSurface) {
            if (StartsWith(line, "SE")) continue;
            ParseContour(line);
            continue;
        }
        if (line.empty()) continue;
        if (line[0] == 'S')
            ParseSurface(line);
        else if (line[0] == 'U')
            ParseUnits(line);
    }
    return true;
}

void ProfileParser::ParseUnits(const std::string& line) {
    if (!StartsWith(line, "UNITS=")) return;
    const std::vector<std::string> parts = SplitString(line, "=");
    if (parts.size() >= 2 && parts[1] == "MM") m_nUnits = ODB_UNIT_MM;
}

void ProfileParser::ParseSurface(const std::string& line) {
    std::vector<std::string> f;
    SplitRecordFields(line.size() > 2 ? line.substr(2) : std::string(), f);
    m_bInSurface = true;
    m_bPositive = !f.empty() && f[0] == "P";
}

// A record with fewer than two numbers closes the contour and is not counted, so the edges after
// it are skipped until a complete OB arrives.
void ProfileParser::ParseStart(const std::string& line) {
    std::vector<std::string> f;
    SplitRecordFields(line.size() > 3 ? line.substr(3) : std::string(), f);
    if (f.size() < 2) {
        m_bInContour = false;
        return;
    }
    m_current = AcGePoint2d(Field(f, 0) * Factor(), Field(f, 1) * Factor());
    m_bInContour = true;
    ++m_nContours;
}

void ProfileParser::ParseContour(const std::string& line) {
    ZrStep* step = *m_ppStep;
    if (StartsWith(line, "OB")) {
        ParseStart(line);
        return;
    }
    if (StartsWith(line, "OE")) {
        m_bInContour = false;
        return;
    }
    // Edges need the start of their contour; records with too few numbers
    // are left out.
    if (!m_bInContour) return;
    std::vector<std::string> f;
    SplitRecordFields(line.size() > 3 ? line.substr(3) : std::string(), f);
    const double k = Factor();
    if (StartsWith(line, "OS")) {
        if (f.size() < 2) return;
        m_next = AcGePoint2d(Field(f, 0) * k, Field(f, 1) * k);
        // The current point stays put when an edge is dropped, so the next edge starts at the last
        // kept point and the chain has no gap. In an inch file the limit equals a move of 0.00001.
        if (m_current.distanceTo(m_next) <= kShortestEdge) return;
        step->AppendToProfile(new ZrGeoSeg(m_current, m_next));
        m_current = m_next;
        return;
    }
    if (!StartsWith(line, "OC") || f.size() < 5) return;
    const AcGePoint2d end(Field(f, 0) * k, Field(f, 1) * k);
    const AcGePoint2d centre(Field(f, 2) * k, Field(f, 3) * k);
    const bool ccw = f[4] != "Y";
    // This entity serves to classify the arc and to tell a full circle; the step gets a separate
    // shape. It is released after the switch.
    ZrEntity* edge = MakeArcEntity(m_current, end, centre, ccw);
    if (!edge) return;
    switch (edge->GetEntityType()) {
        case ENTITY_ARC: {
            const bool circle = static_cast<ZrArc*>(edge)->IsCircle();
            step->AppendToProfile(new ZrGeoArc(m_current, end, centre, ccw, 0.0, circle));
            m_current = end;
            break;
        }
        case ENTITY_SEG:
            // As with OS, a chord that is too short adds nothing and leaves the current point
            // where it was.
            if (m_current.distanceTo(end) > kShortestEdge) {
                step->AppendToProfile(new ZrGeoSeg(m_current, end));
                m_current = end;
            }
            break;
        default:
            m_current = end;
            break;
    }
    edge->Release();
}

bool StephdrParser::Parse(StephdrData& data) {
    data.blocks.clear();
    data.keys.clear();
    m_pData = &data;
    ZrLineReader reader;
    if (!reader.OpenFile(ZrWStringToString(m_path))) return false;
    bool inBlock = false;
    std::string line;
    while (reader.NextLine(line)) {
        if (!inBlock) {
            if (StartsWith(line, "STEP-REPEAT {")) {
                inBlock = true;
                m_block.clear();
                continue;
            }
            const std::vector<std::string> parts = SplitString(line, "=");
            // Requiring exactly two pieces skips "NAME=", which splits into one, and "A=B=C",
            // which splits into three. Keys outside blocks are not trimmed, so an indented X_DATUM
            // is stored under a different key.
            if (parts.size() == 2) data.keys[parts[0]] = parts[1];
            continue;
        }
        if (line == "}") {
            // A block is stored when its brace arrives; one still open at the end of the file is
            // lost.
            data.blocks.push_back(m_block);
            inBlock = false;
            continue;
        }
        std::string trimmed = line;
        TrimSpaces(trimmed);
        const std::vector<std::string> parts = SplitString(trimmed, "=");
        if (parts.size() == 2) m_block[parts[0]] = parts[1];
    }
    // The unit must be handed over before ApplyToStep, which scales positions, offsets and the
    // datum with it. Angles and counts are not scaled.
    data.unitCode = m_nUnits;
    data.ApplyToStep();
    return true;
}

void StephdrData::ApplyToStep() {
    if (!step) return;
    const double k = UnitFactor(unitCode);
    for (const auto& block : blocks) {
        if (!block.count("X")) continue;
        current = ZrRepeat::Create();
        current->SetPosition(AcGePoint2d(ReadOdbNumber(Value(block, "X")) * k, ReadOdbNumber(Value(block, "Y")) * k));
        current->SetOffsetX(ReadOdbNumber(Value(block, "DX")) * k);
        current->SetOffsetY(ReadOdbNumber(Value(block, "DY")) * k);
        // Real angles: a panel may turn its boards by any angle.
        current->SetAngle(ReadOdbNumber(Value(block, "ANGLE")));
        current->SetRepeatCntX(ReadOdbInt(Value(block, "NX")));
        current->SetRepeatCntY(ReadOdbInt(Value(block, "NY")));
        current->SetStepName(ZrStringToWString(Value(block, "NAME")).c_str());
        current->SetBMirrorX(false);
        current->SetBMirrorY(Value(block, "MIRROR") == "YES");
        step->SetPcs(false);
        step->AppendRepeat(current);
        current = nullptr;
    }
    if (keys.count("X_DATUM"))
        step->SetDatumPos(
            AcGePoint2d(ReadOdbNumber(Value(keys, "X_DATUM")) * k, ReadOdbNumber(Value(keys, "Y_DATUM")) * k));
}

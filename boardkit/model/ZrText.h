#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "boardkit/model/ZrEntity.h"

class ZrFontParse;
class ZrGeo;
class ZrSeg;

// A text feature: a string written with a stroke font at a position, with a
// character cell size, a stroke width and a stroke symbol. Its geometry is a
// list of owned lines, one per stroke of every character; drawing, shapes and
// moves act on those lines.
//
// The text may hold variables ("$$date", "$$layer", "$$x_mm", ...). When the
// text is transformed they are expanded and the lines rebuilt, while the
// stored text keeps the variables. Rebuilt lines are laid out from the
// reference position and then placed by every move the text has had since
// it was laid out (rotations, offsets, mirrorings and matrices), so a moved
// text with variables stays where it is shown.
//
// Texts are not copied (a copy would share the owned lines); Clone makes a
// new text with copies of the lines.
class ZrText : public ZrEntity {
public:
    using ZrEntity::Draw;
    using ZrEntity::TransToGeoShapes;

    // Reads the local time into the value; false when it is unavailable.
    using LocalTimeSource = bool (*)(std::tm& out);

    // Position (0, 0), no font, sizes 0, no symbol, no font reader.
    static ZrText* Create();

    // Replaces the clock the variables read (null restores the system's
    // local time). Process-wide; meant for tests and replays.
    static void SetLocalTimeSource(LocalTimeSource source);

    void Release() override;
    void Rotated(AcGePoint2d centre, double angle) override;
    // The union of the lines' boxes, cached under the dirty mark.
    BoundBox GetBoundBox() override;
    void Draw(ZrContext* context) override;
    EntityType GetEntityType() override { return ENTITY_TEXT; }
    ZrEntity* Clone() override;
    // Moves the position and the lines; the reference position stays.
    void Offset(double dx, double dy) override;
    // Moves the position and the lines; with variables the lines are built
    // again from their current values first.
    void TransFormBy(AcGeMatrix2d matrix) override;
    void TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) override;
    AcGePoint2d GetCenterPoint() override { return GetBoundBox().Center(); }
    ZrSymbol* GetSymbol() override { return m_pSymbol; }
    // The symbol for lines made later; lines already made keep theirs.
    void SetSymbol(ZrSymbol* symbol) override { m_pSymbol = symbol; }
    bool ConnectWithBoundbox(BoundBox box) override { return IntersectWith(box); }
    // Mirrors the lines about the point (about point set) or the text's
    // position. A copy joins no layer in step: the caller owns it.
    ZrEntity* SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                             const bool& aboutPoint) override;
    // A text keeps its size.
    void ResizeGlobal(const double&, const int&) override {}

    // Sets the position and the reference position.
    void SetPosition(const AcGePoint2d& p) {
        m_position = p;
        m_refPosition = p;
    }
    AcGePoint2d GetPosition() const { return m_position; }
    AcGePoint2d GetRefPosition() const { return m_refPosition; }
    void SetFont(const std::string& font) { m_font = font; }
    std::string GetFont() const { return m_font; }
    void SetSize(const double& width, const double& height) {
        m_charWidth = width;
        m_charHeight = height;
    }
    void GetSize(double& width, double& height) const {
        width = m_charWidth;
        height = m_charHeight;
    }
    void SetWidthFactor(const double& w) { m_widthFactor = w; }
    double GetWidthFactor() const { return m_widthFactor; }
    void SetText(const std::string& text) { m_text = text; }
    std::string GetText() const { return m_text; }
    void SetVersion(const int& v) { m_version = v; }
    int GetVersion() const { return m_version; }
    // Recorded for the writers; nothing here applies them.
    void SetAngle(double angle) { m_angle = angle; }
    double GetAngle() const { return m_angle; }
    void SetXMirror(bool on) { m_bXMirror = on; }
    bool GetXMirror() const { return m_bXMirror; }
    // Not owned (usually the job's).
    void SetFontParse(ZrFontParse* parse) { m_pFontParse = parse; }
    ZrFontParse* GetFontParse() const { return m_pFontParse; }

    // The product of the rotations, offsets and mirrorings applied, newest
    // on the left.
    const AcGeMatrix2d& GetTransform() const { return m_transform; }
    const std::vector<ZrSeg*>& GetLines() const { return m_lines; }

    // Appends the lines of the text's characters, laid out horizontally from
    // the reference position; lines already present stay.
    void GenerateText();
    // The same strokes as round stroked segments of half width 1.05 * unit;
    // the caller owns them.
    std::vector<ZrGeo*> GenerateTextGeo(double unit);

private:
    ZrText() = default;
    ~ZrText() override;

    // Lays the text out with the current font and hands each stroke's end
    // points and polarity to the sink.
    template <class Sink>
    void Layout(const std::string& text, Sink&& sink);
    // Expands the variables into expanded; true when one was replaced.
    bool IsNeedUpdate(std::string& expanded);
    void ReleaseLines();

    AcGePoint2d m_position;
    AcGePoint2d m_refPosition;
    std::string m_font;
    double m_charWidth = 0.0;
    double m_charHeight = 0.0;
    double m_widthFactor = 0.0;
    std::string m_text;
    int m_version = 0;
    ZrSymbol* m_pSymbol = nullptr;
    std::vector<ZrSeg*> m_lines;
    AcGeMatrix2d m_transform;
    ZrFontParse* m_pFontParse = nullptr;
    double m_angle = 0.0;
    bool m_bXMirror = false;
    // Every move of the lines since they were laid out (m_transform plus the
    // matrices of TransFormBy), newest on the left: rebuilt lines go here.
    AcGeMatrix2d m_placement;
};

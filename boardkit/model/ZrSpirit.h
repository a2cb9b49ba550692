#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ZrContext;
class ZrGeo;
class ZrText;

// A window pixel position, y counted down from the top.
struct ZrPixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// An overlay: a list of shapes drawn in one colour on top of the board of one
// view (rubber bands, selection boxes, measure lines, result marks, the
// cursor, the origin). It is bound to the view's drawing context, which it
// does not own. Unless it borrows them, the overlay owns its shapes and
// releases them when it is cleared or destroyed.
//
// Overlays are never copied: a copy would hold the same owned shapes and both
// would release them. CreatePtr is the way to share one.
class ZrSpirit {
public:
    static ZrSpirit* Create(ZrContext* context);
    // A new overlay whose reference count shares its allocation; destroyed
    // (shapes cleared) when the last pointer goes.
    static std::shared_ptr<ZrSpirit> CreatePtr(ZrContext* context);

    virtual ~ZrSpirit();
    // Clears the shapes and destroys the overlay.
    virtual void Release();
    // Nothing while hidden; otherwise every shape in list order in the
    // overlay colour, with the colour logic operation off, in the context's
    // current draw mode.
    virtual void Draw();

    ZrSpirit(const ZrSpirit&) = delete;
    ZrSpirit& operator=(const ZrSpirit&) = delete;

    void AppendGeo(ZrGeo* geo) { m_shapes.push_back(geo); }
    void GetGeoShps(std::vector<ZrGeo*>& out) const { out = m_shapes; }
    // Releases the shapes unless borrowed, then empties the list and frees
    // its storage.
    void ClearGeo();
    // Empties the list without releasing the shapes; the storage stays.
    void GeoClearNotDel() { m_shapes.clear(); }

    void SetColor(std::uint32_t colour) { m_colour = colour; }
    std::uint32_t GetColor() const { return m_colour; }
    void SetShowed(bool shown) { m_bShown = shown; }
    bool IsShow() const { return m_bShown; }
    void SetBorrow(bool borrow) { m_bBorrow = borrow; }
    bool IsBorrow() const { return m_bBorrow; }
    ZrContext* GetContext() const { return m_pContext; }

protected:
    explicit ZrSpirit(ZrContext* context) : m_pContext(context) {}
    // Draws the shapes from the given one on, without colour or mode changes.
    void DrawShapes(std::size_t first) const;
    const std::vector<ZrGeo*>& Shapes() const { return m_shapes; }

    std::uint32_t m_colour = 0xFFFFFF;
    ZrContext* m_pContext = nullptr;

private:
    std::vector<ZrGeo*> m_shapes;
    bool m_bBorrow = false;
    bool m_bShown = true;
};

// A measure label: the text of its label entity drawn 10 pixels high at a
// pixel offset from the label's anchor, rebuilt for the zoom by Update and
// always drawn filled. The workspace sets the label's text, font and anchor.
class ZrSpiritMeasure : public ZrSpirit {
public:
    static ZrSpiritMeasure* Create(ZrContext* context);
    ~ZrSpiritMeasure() override;

    // The label entity, owned by the overlay.
    ZrText* GetLabel() const { return m_pLabel; }
    void SetLabelOffset(std::int32_t x, std::int32_t y) {
        m_nOffsetX = x;
        m_nOffsetY = y;
    }
    std::int32_t GetLabelOffsetX() const { return m_nOffsetX; }
    std::int32_t GetLabelOffsetY() const { return m_nOffsetY; }
    // Rebuilds the stroke shapes; empty for an empty label. The label's
    // anchor is left as it was.
    void Update();
    // Draws filled whatever the view's draw mode, which is put back.
    void Draw() override;

protected:
    explicit ZrSpiritMeasure(ZrContext* context);

private:
    ZrText* m_pLabel = nullptr;
    std::int32_t m_nOffsetX = 0;
    std::int32_t m_nOffsetY = 0;
};

// The cursor: a small cross (kind 0), a cross hair over the whole window
// (kind 1) or two 45-degree lines over the whole window (kind 2), with a pick
// box around the pointer while picking.
class ZrSpiritMouse : public ZrSpirit {
public:
    static ZrSpiritMouse* Create(ZrContext* context);

    // Rebuilds the cursor at the window pixel and remembers the position.
    // Kind 0 without picking leaves the overlay empty.
    void OnMouseMove(const ZrPixelPoint& point);
    // Next kind (0, 1, 2, 0, ...), rebuilt at the old position.
    void SwitchSpiritType();
    int GetSpiritType() const { return m_nKind; }
    void SetSelectEntity(bool picking) { m_bPicking = picking; }
    bool GetSelectEntity() const { return m_bPicking; }
    // Takes the pick half size only when it is at most the cross half size.
    void SetSelectWidth(int halfSize) {
        if (halfSize <= m_nCrossHalf) m_nPickHalf = halfSize;
    }
    int GetSelectWidth() const { return m_nPickHalf; }
    ZrPixelPoint GetOldPosition() const { return m_old; }
    void SetOldPosition(const ZrPixelPoint& point) { m_old = point; }

protected:
    using ZrSpirit::ZrSpirit;

private:
    void AddLine(double x0, double y0, double x1, double y1);

    std::int32_t m_nKind = 0;
    ZrPixelPoint m_old;
    bool m_bPicking = false;
    std::int32_t m_nCrossHalf = 10;
    std::int32_t m_nPickHalf = 8;
};

// The origin mark: a circle 12 pixels across and a cross 15 pixels long at
// board point (0, 0), rebuilt for the current zoom by Update.
class ZrSpiritOrigin : public ZrSpirit {
public:
    static ZrSpiritOrigin* Create(ZrContext* context);
    void Update();
    // Board length of a number of window pixels.
    double WindowToWorld(double pixels) const;

protected:
    using ZrSpirit::ZrSpirit;

private:
    std::int32_t m_nCircleDiameter = 12;
    std::int32_t m_nCrossLength = 15;
};

// A picked-point mark: a disc 10 pixels across in the overlay colour with two
// black arrows and a tail, at a window position, rebuilt by Update.
class ZrSpiritPoint : public ZrSpirit {
public:
    static ZrSpiritPoint* Create(ZrContext* context);
    void SetWindowPosition(const ZrPixelPoint& point) { m_position = point; }
    ZrPixelPoint GetWindowPosition() const { return m_position; }
    void Update();
    // The disc filled in the overlay colour, the rest as black one-pixel
    // lines; the draw mode is put back afterwards.
    void Draw() override;

protected:
    using ZrSpirit::ZrSpirit;

private:
    ZrPixelPoint m_position;
};

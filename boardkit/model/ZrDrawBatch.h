#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The figures of a drawing pass gathered into vertex arrays and sent to the
// renderer a few draw calls at a time, instead of one begin and end per
// figure.
//
// Figures of one colour drawn with the same renderer state give the same
// pixels in any order: without blending or a logic operation a pixel takes
// the colour whatever drew it last. So the batch holds the triangles, lines
// and points gathered since the last change of colour or of the polygon
// stipple, and draws them before the change (SetGlColour and SetGlStipple
// flush it); what a pass draws in other colours over them (negative
// features in the background colour) comes after them, as it did figure by
// figure. Fills through the stencil are drawn at once (DrawNow): they take
// the batch's colour, so the figures still gathered may come after them.
//
// Primitives are split as the renderer splits them: a triangle fan into
// triangles from its first point, quads into (0, 1, 3) and (1, 2, 3), line
// strips and loops into their segments (a loop of two points is the segment
// there and back).
//
// A batch belongs to a drawing context and is used on the thread on which
// that context is current, between ZrContext::BeginBatch and EndBatch;
// Current() is the thread's active batch, which the colour calls reach.
class ZrDrawBatch {
public:
    ZrDrawBatch() = default;
    ~ZrDrawBatch();
    ZrDrawBatch(const ZrDrawBatch&) = delete;
    ZrDrawBatch& operator=(const ZrDrawBatch&) = delete;

    // Makes the batch the thread's active one and enables the vertex array.
    void Begin();
    // The window's pixel grid in board units (the view's lower left corner
    // and a pixel's width and height), for points: a point in the pixel of
    // the one before it, of the same colour, is left out, as drawing it
    // changes nothing. Without one (or with a zero pixel) every point is
    // drawn.
    void SetPixelGrid(double minx, double miny, double pixelWidth, double pixelHeight);
    // Draws what is gathered and ends the batch.
    void End();
    // Adds one primitive of the renderer's kinds (GL_POINTS ... GL_QUADS) of
    // n points (x, y pairs); other kinds are left out.
    void Add(unsigned int primitive, const float* xy, std::size_t n);
    // The colour the next figures take: a different colour (or the first one
    // named while figures are gathered) draws them first.
    void Colour(std::uint32_t colour);
    // Whether the figures gathered now take this colour, named last through
    // Colour: the renderer holds it already.
    bool Holds(std::uint32_t colour) const { return m_hasColour && m_colour == colour; }
    // Draws what is gathered.
    void Flush();
    // Draws the points (x, y pairs) as one primitive at once, nothing
    // gathered first.
    static void DrawNow(unsigned int primitive, const std::vector<float>& xy);

    // The thread's active batch; null while none.
    static ZrDrawBatch* Current();

private:
    bool Empty() const { return m_triangles.empty() && m_lines.empty() && m_points.empty(); }
    void Segment(const float* xy, std::size_t a, std::size_t b);
    void Triangle(const float* xy, std::size_t a, std::size_t b, std::size_t c);

    // Whether the point (x, y) lies in the last point's pixel; it becomes
    // the last point.
    bool InLastPixel(float x, float y);

    std::vector<float> m_triangles, m_lines, m_points;
    double m_gridX = 0, m_gridY = 0, m_pixelW = 0, m_pixelH = 0;
    // The pixel of the last point gathered, while it is known well clear of
    // the pixel's edges.
    long long m_lastPixelX = 0, m_lastPixelY = 0;
    bool m_lastPixelKnown = false;
    std::uint32_t m_colour = 0;
    bool m_hasColour = false;
};

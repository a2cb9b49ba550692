/*
 * Paints into a pixmap that the object owns, with one scale from panel units to pixels. SetSize
 * works out scale and height, BeginPicture makes the pixmap and starts the painter, and the draw
 * methods use both until EndPicture stops it. An unusable size leaves the scale at 0 and the
 * painter inactive, so DrawRect and DrawDimension return at once. Arrow positions are given
 * upwards from the bottom edge, and Line turns them into Qt's downward y.
 */
#include "deskshell/boardview/ZrSetPicGen.h"

#include <QLineF>
#include <QPixmap>

#include <cmath>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/ZrMath.h"

namespace {

// The tallest picture the painter makes; a taller one (a very narrow,
// very high panel) is left empty rather than allocated.
constexpr double kMaxImageHeight = 32767.0;

// Share of the dimension length that each arrow's shaft covers; the middle
// 0.4 of it stays open for the text.
constexpr double kShaftShare = 0.3;
constexpr double kTextShare = 0.4;

// Head strokes run 0.4 margins back and sideways from the tip.
constexpr double kHeadShare = 0.4;

}  // namespace

ZrSetPicGen::ZrSetPicGen(QObject* parent) : QObject(parent) {}

ZrSetPicGen::~ZrSetPicGen()
{
    // The painter must let go of the picture before the picture goes.
    if (m_painter.isActive()) m_painter.end();
    delete m_pixmap;
}

void ZrSetPicGen::SetSize(const int& imageWidth, const int& margin, const double& panelWidth,
                          const double& panelHeight)
{
    m_imageWidth = imageWidth;
    m_margin = margin;
    // Reset first, so that each early return below leaves an empty picture.
    m_scale = 0.0;
    m_imageHeight = 0;
    const double band = imageWidth - 2.0 * margin;
    // The negated tests also refuse NaN, for which a comparison with > is false.
    if (!(panelWidth > 0.0) || !(panelHeight > 0.0) || !(band > 0.0) || !std::isfinite(panelWidth) ||
        !std::isfinite(panelHeight))
        return;
    const double scale = band / panelWidth;
    // With W = 450, M = 15 and a panel of 210 x 100 the band is 420, the scale 2 and the height
    // 230.
    const double height = panelHeight * scale + 2.0 * margin;
    if (!(height <= kMaxImageHeight)) return;
    m_scale = scale;
    m_imageHeight = ZrMath::Round(height);
}

void ZrSetPicGen::BeginPicture()
{
    // A picture already made is kept, so one object serves one picture; after EndPicture the
    // painter stays inactive.
    if (m_pixmap) return;
    if (m_scale > 0.0) {
        m_pixmap = new QPixmap(m_imageWidth, m_imageHeight);
        m_pixmap->fill(Qt::white);
        m_painter.begin(m_pixmap);
        m_painter.setPen(QPen(Qt::black, 1));
    } else {
        // The null pixmap still gives EndPicture a pointer to return, and the painter is not begun
        // on it.
        m_pixmap = new QPixmap();
    }
}

void ZrSetPicGen::DrawRect(const BoundBox& box, const bool& hatched)
{
    if (!m_painter.isActive()) return;
    const double s = m_scale;
    // The white brush covers what lies below, so the panel has to be drawn before its boards.
    m_painter.setBrush(hatched ? QBrush(Qt::black, Qt::DiagCrossPattern) : QBrush(Qt::white, Qt::SolidPattern));
    // Qt wants the top left corner, hence maxy. With S = 2, H = 230 and M = 15, a box from (10,
    // 10) to (20, 30) starts at (35, 155) and measures 20 x 40.
    m_painter.drawRect(QRectF(m_margin + box.minx * s, m_imageHeight - m_margin - box.maxy * s,
                              (box.maxx - box.minx) * s, (box.maxy - box.miny) * s));
}

void ZrSetPicGen::Line(double x1, double yUp1, double x2, double yUp2)
{
    m_painter.drawLine(QLineF(x1, m_imageHeight - yUp1, x2, m_imageHeight - yUp2));
}

void ZrSetPicGen::DrawArrow(double x, double yUp, double length, int dir)
{
    const double half = m_margin / 2.0;
    const double head = kHeadShare * m_margin;
    switch (dir) {
    case 0:  // points up: shaft below the tip
        Line(x, yUp, x, yUp - length);
        // The two half strokes form a bar, one margin long, across the tip; the two after them are
        // the slanted head strokes.
        Line(x - half, yUp, x, yUp);
        Line(x, yUp, x + half, yUp);
        Line(x, yUp, x - head, yUp - head);
        Line(x, yUp, x + head, yUp - head);
        break;
    case 1:  // points down: shaft above the tip
        Line(x, yUp, x, yUp + length);
        Line(x - half, yUp, x, yUp);
        Line(x, yUp, x + half, yUp);
        Line(x, yUp, x - head, yUp + head);
        Line(x, yUp, x + head, yUp + head);
        break;
    case 2:  // points left: shaft right of the tip
        Line(x, yUp, x + length, yUp);
        Line(x, yUp - half, x, yUp);
        Line(x, yUp, x, yUp + half);
        Line(x, yUp, x + head, yUp - head);
        Line(x, yUp, x + head, yUp + head);
        break;
    case 3:  // points right: shaft left of the tip
        Line(x, yUp, x - length, yUp);
        Line(x, yUp - half, x, yUp);
        Line(x, yUp, x, yUp + half);
        Line(x, yUp, x - head, yUp - head);
        Line(x, yUp, x - head, yUp + head);
        break;
    default:
        break;
    }
}

void ZrSetPicGen::DrawRotatedText(const QRectF& box, const QString& text)
{
    // After the turn, point (a, b) lands on picture point (b, -a), so x runs up the picture and
    // the caller passes negative x. Turning back keeps later drawing upright.
    m_painter.rotate(-90.0);
    m_painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
    m_painter.rotate(90.0);
}

void ZrSetPicGen::DrawDimension(const double& from, const double& to, const QString& text, const int& side)
{
    if (!m_painter.isActive()) return;
    const double m = m_margin;
    const double w = m_imageWidth;
    const double h = m_imageHeight;
    const double d = (to - from) * m_scale;
    // A length of 420 pixels splits into 126 for one shaft, 168 for the text and 126 for the other
    // shaft.
    const double shaft = kShaftShare * d;
    switch (side) {
    case 0:
    case 1: {
        const double yUp = side == 0 ? m / 2.0 : h - m / 2.0;
        DrawArrow(m + from * m_scale, yUp, shaft, 2);
        DrawArrow(m + to * m_scale, yUp, shaft, 3);
        m_painter.drawText(QRectF(m + shaft, side == 0 ? h - m : 0.0, kTextShare * d, m),
                           Qt::AlignHCenter | Qt::AlignVCenter, text);
        break;
    }
    case 2:
    case 3: {
        const double x = side == 2 ? m / 2.0 : w - m / 2.0;
        DrawArrow(x, m, shaft, 1);
        DrawArrow(x, m + to * m_scale, shaft, 0);
        // Along the band the box covers m + 0.3 d to m + 0.7 d from the top edge; the rotated
        // system needs those distances negated.
        DrawRotatedText(QRectF(-m - (kShaftShare + kTextShare) * d, side == 2 ? 0.0 : w - m, kTextShare * d, m),
                        text);
        break;
    }
    default:
        break;
    }
}

QPixmap* ZrSetPicGen::EndPicture()
{
    if (m_painter.isActive()) m_painter.end();
    return m_pixmap;
}

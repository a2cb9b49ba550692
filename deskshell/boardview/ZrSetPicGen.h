#pragma once

#include <QObject>
#include <QPainter>
#include <QString>

class BoundBox;
class QPixmap;

// Paints a small annotated picture of a production panel: the panel outline
// (hatched), the boards on it (white) and dimension lines with their texts
// in the blank margin band around the drawing. Sizes come in panel units
// (millimetres, y upwards) and are scaled into a picture of a chosen pixel
// width: a panel point (x, y) lands on picture point (M + x S, H - M - y S).
// Calling order: SetSize, BeginPicture, DrawRect / DrawDimension, EndPicture.
class ZrSetPicGen : public QObject {
    Q_OBJECT
public:
    explicit ZrSetPicGen(QObject* parent = nullptr);
    ~ZrSetPicGen() override;
    ZrSetPicGen(const ZrSetPicGen&) = delete;
    ZrSetPicGen& operator=(const ZrSetPicGen&) = delete;

    // Picture width W and margin M in pixels; the scale S makes the panel
    // width fill W - 2 M, and the height H is the panel height times S plus
    // 2 M, rounded. A panel without positive width and height, or a drawing
    // band without width, gives an empty picture (S = 0, H = 0), as does a
    // height beyond what a picture can hold.
    void SetSize(const int& imageWidth, const int& margin, const double& panelWidth, const double& panelHeight);
    // The white picture of W x H pixels with a black pen of width 1; nothing
    // to paint on when SetSize gave an empty picture.
    void BeginPicture();
    // One rectangle in panel units: hatched (black diagonal cross) for the
    // panel, solid white for a board; outlined with the pen.
    void DrawRect(const BoundBox& box, const bool& hatched);
    // A dimension line from `from` to `to` (panel units) with an arrow at
    // each end and `text` centred in the open middle, in the margin band of
    // `side`: 0 bottom, 1 top, 2 left, 3 right (texts of 2 and 3 read bottom
    // to top). Other sides draw nothing.
    void DrawDimension(const double& from, const double& to, const QString& text, const int& side);
    // Ends painting; the painter object keeps owning the picture (null when
    // BeginPicture was not called).
    QPixmap* EndPicture();

    double Scale() const { return m_scale; }
    int ImageHeight() const { return m_imageHeight; }

private:
    // An arrow with its tip at picture x and upward y' (from the bottom
    // edge), a shaft of `length` and a head of the margin's size; dir 0
    // points up, 1 down, 2 left, 3 right; other values draw nothing.
    void DrawArrow(double x, double yUp, double length, int dir);
    void Line(double x1, double yUp1, double x2, double yUp2);
    // Draws `text` centred in the box of the rotated system for the left
    // (2) or right (3) band.
    void DrawRotatedText(const QRectF& box, const QString& text);

    int m_imageWidth = 450;
    int m_imageHeight = 0;
    int m_margin = 15;
    double m_scale = 0.0;
    QPixmap* m_pixmap = nullptr;
    QPainter m_painter;
};

#pragma once

#include <QChar>
#include <QFont>
#include <QObject>
#include <QString>

class QAction;

// The process-wide icon-font object: paints glyphs of the built-in icon font
// ":/icon/iconfont.ttf" as action icons, and at creation fills the colour
// dialog's custom colours with the layer palette.
//
// Callers name glyphs by the program's own icon code points (U+E858 measure,
// U+E860 open, ...). The built-in font is FontAwesome 4.7, which has the same
// pictures at other code points: SetIcon draws each known code point as the
// FontAwesome glyph of the same meaning (MapGlyph).
class ZrIconHelper : public QObject {
    Q_OBJECT
public:
    // Created on first use as a child of the application object.
    static ZrIconHelper* GetInstance();

    // Draws `glyph` in `colour` (a colour name or "#rrggbb"), centred on a
    // transparent `size` x `size` pixmap, at `pointSize` divided by the DPI
    // factor (truncated, at least 1; the size stays set on the icon font),
    // and sets the picture as the icon of `action`.
    void SetIcon(QAction* action, QString colour, QChar glyph, unsigned pointSize, int size);

    // The font the glyphs are drawn with.
    const QFont& IconFont() const { return m_iconFont; }

    // The font glyph that draws the program's icon code point `glyph`; a code
    // point without an entry is drawn as it is.
    static QChar MapGlyph(QChar glyph);
    // The first family of the font file `path` registered with the font
    // database, at default size and weight; the application's default font
    // when the file cannot be registered.
    static QFont LoadIconFont(const QString& path);
    // pointSize / DPI factor, truncated toward zero, at least 1 (a point size
    // of 0 is refused by Qt).
    static int ScaledPointSize(unsigned pointSize);

private:
    explicit ZrIconHelper(QObject* parent);
    // The colour dialog's custom colours from the layer palette (0x00BBGGRR).
    static void SetPaletteCustomColors();

    QFont m_iconFont;
};

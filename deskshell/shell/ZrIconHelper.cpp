#include "deskshell/shell/ZrIconHelper.h"

#include <QAction>
#include <QColor>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdint>

#include "boardkit/model/ZrColor.h"
#include "deskshell/shell/ZrDpi.h"

namespace {

struct GlyphMapping {
    ushort program;  // the program's icon code point
    ushort font;     // the FontAwesome 4.7 glyph of the same meaning
};

// The program's icon code points and the FontAwesome pictures that stand for
// them.
constexpr GlyphMapping kGlyphs[] = {
    {0xE858, 0xF07E},  // measure: horizontal arrows (fa-arrows-h)
    {0xE860, 0xF115},  // open: open folder (fa-folder-open-o)
    {0xE861, 0xF245},  // single select: mouse pointer (fa-mouse-pointer)
    {0xE862, 0xF00E},  // zoom area: magnifier with plus (fa-search-plus)
    {0xE863, 0xF1C1},  // export PDF: PDF file (fa-file-pdf-o)
    {0xE864, 0xF096},  // rectangle select: square outline (fa-square-o)
    {0xE865, 0xF201},  // polyline select: line chart (fa-line-chart)
    {0xE866, 0xF0E8},  // board net select: tree of nodes (fa-sitemap)
    {0xE868, 0xF0C4},  // rout: scissors (fa-scissors)
    {0xE869, 0xF009},  // panel: grid of tiles (fa-th-large)
    {0xE86A, 0xF126},  // net select: branching line (fa-code-fork)
    {0xE86B, 0xF200},  // utilisation: pie chart (fa-pie-chart)
    {0xE86C, 0xF013},  // settings: gear (fa-cog)
    {0xE86F, 0xF192},  // solder joints: dot in a circle (fa-dot-circle-o)
};

}  // namespace

ZrIconHelper::ZrIconHelper(QObject* parent)
    : QObject(parent), m_iconFont(LoadIconFont(QStringLiteral(":/icon/iconfont.ttf")))
{
    SetPaletteCustomColors();
}

ZrIconHelper* ZrIconHelper::GetInstance()
{
    static ZrIconHelper* instance = new ZrIconHelper(QCoreApplication::instance());
    return instance;
}

QFont ZrIconHelper::LoadIconFont(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return QFont();
    return QFont(families.first());
}

void ZrIconHelper::SetPaletteCustomColors()
{
    const int count = std::min(ZrColor::GetBaseColorCount(), QColorDialog::customCount());
    for (int i = 0; i < count; ++i) {
        const std::uint32_t bgr = ZrColor::GetColorForId(static_cast<unsigned>(i));
        QColorDialog::setCustomColor(i, QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF), 255));
    }
}

QChar ZrIconHelper::MapGlyph(QChar glyph)
{
    for (const GlyphMapping& m : kGlyphs)
        if (m.program == glyph.unicode()) return QChar(m.font);
    return glyph;
}

int ZrIconHelper::ScaledPointSize(unsigned pointSize)
{
    return std::max(1, static_cast<int>(pointSize / ZrDpiFactor()));
}

void ZrIconHelper::SetIcon(QAction* action, QString colour, QChar glyph, unsigned pointSize, int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QColor ink(colour);
        painter.setPen(ink);
        painter.setBrush(QBrush(ink, Qt::SolidPattern));
        m_iconFont.setPointSize(ScaledPointSize(pointSize));
        painter.setFont(m_iconFont);
        painter.drawText(picture.rect(), Qt::AlignCenter, QString(MapGlyph(glyph)));
    }
    action->setIcon(QIcon(picture));
}

// Draws the program's skin pictures and icons at their exact pixel sizes and
// writes them, with the resource list that compiles them in, into the folder
// given as argument. Every picture of the window is made here from code, so
// the artwork has its source in the repository.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The palette: a dark slate frame, a light green-grey menu panel and the
// caption's light green as the accent.
const QColor kDarkTop(0x2a, 0x3b, 0x3d);
const QColor kDarkBottom(0x17, 0x23, 0x24);
const QColor kDarkLine(0x0e, 0x16, 0x17);
const QColor kTab(0x10, 0x1a, 0x1b);
const QColor kAccent(0x8f, 0xb8, 0x5a);
const QColor kAccentLight(0xcd, 0xe6, 0x9b);
const QColor kPanelTop(0xf3, 0xf6, 0xee);
const QColor kPanelBottom(0xe2, 0xea, 0xda);
const QColor kPanelLine(0xc4, 0xd0, 0xb9);
const QColor kInk(0x24, 0x32, 0x2c);
const QColor kPaper(0xff, 0xff, 0xff);

// The dark and panel gradients end at this row and PaintColumn counts its bottom band from it.
// Pictures that reach the window's foot must add up to it: Logo 310 + 220, BottomEdge 515 + 15.
constexpr int kWindowHeight = 530;
constexpr int kPanelTopInHeader = 45;  // where the light menu panel starts

// The size is in pixels, not points, so the text does not grow or shrink with the screen's
// resolution setting.
QFont Font(int pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QImage Blank(int w, int h)
{
    // A new QImage holds uninitialised pixels; without the fill, whatever the drawing leaves
    // uncovered would be noise instead of transparent.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Needed for curves, slanted lines and text. Pictures made only of whole-pixel rectangles, such as
// the edges, do without it.
void Smooth(QPainter& p) { p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing); }

// The dark frame's vertical gradient, in window coordinates.
QLinearGradient DarkGradient(int top)
{
    // top is the window row at which the picture's own row 0 lies. Shifting the gradient up by it
    // lets separately drawn pictures meet without a step in shade: for RightEdge, top 49 makes it
    // run from -49 to 481. The shade stops changing at 0.12 * 530, about window row 64.
    QLinearGradient g(0, -top, 0, kWindowHeight - top);
    g.setColorAt(0, kDarkTop);
    g.setColorAt(0.12, kDarkBottom);
    g.setColorAt(1, kDarkBottom);
    return g;
}

// The menu panel's gradient, in window coordinates.
QLinearGradient PanelGradient(int top)
{
    // Starts at the panel's first row, not the window's. For MenuBackground, top 57 puts the start
    // at -12, so its first row is already a little way down the gradient.
    QLinearGradient g(0, kPanelTopInHeader - top, 0, kWindowHeight - top);
    g.setColorAt(0, kPanelTop);
    g.setColorAt(1, kPanelBottom);
    return g;
}

// The left column at window rows [top, top + h): a dark left border, the
// light panel with a line on its right, the dark bottom band.
void PaintColumn(QPainter& p, int top, int w, int h)
{
    // The order matters: the panel covers everything, the line and the left border go over it, and
    // the bottom band comes last because it runs across both.
    p.fillRect(0, 0, w, h, PanelGradient(top));
    p.fillRect(w - 1, 0, 1, h, kPanelLine);
    p.fillRect(0, 0, 4, h, DarkGradient(top));
    // The band is the window's last 15 rows, counted here from the picture's top. Logo gets 530 -
    // 15 - 310 = 205, so its rows 205 to 219 turn dark; MenuBackground gets 458, beyond its 288
    // rows, and has no band.
    const int band = kWindowHeight - 15 - top;
    if (band < h)
        p.fillRect(0, band, w, h - band, DarkGradient(top));
}

QImage Header()
{
    QImage image = Blank(773, 59);
    QPainter p(&image);
    Smooth(p);
    p.fillRect(image.rect(), DarkGradient(0));
    // The left column's panel begins inside the header, so the first entry
    // sits on light ground.
    p.save();
    // Row 0 of the column now falls on header row 45. Passing the same 45 as top moves the
    // gradients back by as much, so they still agree with the window. The restore below returns to
    // header coordinates for the tab.
    p.translate(0, kPanelTopInHeader);
    PaintColumn(p, kPanelTopInHeader, 170, 59 - kPanelTopInHeader);
    p.restore();
    // The dark tab behind the caption.
    QPainterPath tab;
    tab.addRoundedRect(QRectF(14, 4, 190, 32), 7, 7);
    p.fillPath(tab, kTab);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.drawPath(tab);
    // A thin accent line under the header, over the page side.
    p.fillRect(170, 57, 594, 2, kAccent);
    // Both lines run from the column's right side at 170 to 764, which leaves the 9 pixels that
    // RightEdge is wide out of the header's 773.
    p.fillRect(170, 56, 594, 1, kDarkLine);
    // A faint mosaic in the header's right half, the product's motif: small
    // tiles that fade out towards the caption.
    p.setPen(Qt::NoPen);
    for (int col = 0; col < 22; ++col) {
        for (int row = 0; row < 4; ++row) {
            // The squared fade keeps the left columns almost invisible, and the remainder term
            // varies neighbouring tiles by a fixed pattern, so each run gives the same picture.
            // Column 0 gets alpha 0 and is skipped; column 21, row 0 gets 26 + 10 * 3 = 56.
            const double fade = col / 21.0;
            const int alpha = static_cast<int>(fade * fade * (26 + 10 * ((col * 7 + row * 3) % 4)));
            if (alpha < 3)
                continue;
            p.setBrush(QColor(205, 230, 155, alpha));
            p.drawRoundedRect(QRectF(424 + col * 12, 6 + row * 12, 9, 9), 1.5, 1.5);
        }
    }
    return image;
}

QImage MenuBackground()
{
    QImage image = Blank(170, 288);
    QPainter p(&image);
    PaintColumn(p, 57, 170, 288);
    return image;
}

QImage Logo()
{
    QImage image = Blank(170, 220);
    QPainter p(&image);
    Smooth(p);
    PaintColumn(p, 310, 170, 220);
    // The maker's mark: three overlapping tiles and the name.
    const QPointF origin(28, 118);
    const QColor tiles[] = {QColor(0x5f, 0x8f, 0x3f), kAccent, QColor(0x2f, 0x55, 0x4f)};
    // Each tile lies 9 to the right of and 7 below the one before and covers part of it. The last
    // ends at x = 68, just short of the name at 74.
    for (int i = 0; i < 3; ++i) {
        QPainterPath t;
        t.addRoundedRect(QRectF(origin.x() + i * 9, origin.y() - 26 + i * 7, 22, 22), 4, 4);
        p.fillPath(t, tiles[i]);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
        p.drawPath(t);
    }
    p.setPen(kInk);
    p.setFont(Font(17, true));
    p.drawText(QRectF(74, 92, 96, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillmar"));
    p.setPen(QColor(0x5b, 0x6b, 0x60));
    p.setFont(Font(10, false));
    p.drawText(QRectF(75, 114, 95, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("software"));
    return image;
}

QImage RightEdge()
{
    QImage image = Blank(9, 467);
    QPainter p(&image);
    // 49 is the window row this edge starts from; it only chooses the part of the gradient shown.
    p.fillRect(image.rect(), DarkGradient(49));
    p.fillRect(0, 0, 1, 467, kDarkLine);
    return image;
}

QImage BottomEdge()
{
    // 603 is the header's 773 less the 170 of the left column.
    QImage image = Blank(603, 15);
    QPainter p(&image);
    p.fillRect(image.rect(), DarkGradient(515));
    p.fillRect(0, 0, 603, 1, kDarkLine);
    return image;
}

// The window buttons: a glyph on the dark header; hover lights the ground.
QImage WindowButton(bool close, bool hover)
{
    QImage image = Blank(30, 22);
    QPainter p(&image);
    Smooth(p);
    p.fillRect(image.rect(), DarkGradient(0));
    if (hover) {
        QPainterPath ground;
        // The tile starts 4 pixels above the picture, exactly its corner radius, so the rounded
        // top is cut off and the tile seems to hang from the window's edge.
        ground.addRoundedRect(QRectF(1, -4, 28, 24), 4, 4);
        p.fillPath(ground, close ? QColor(0xc8, 0x3c, 0x32) : QColor(0x4a, 0x60, 0x5a));
    }
    p.setPen(QPen(hover ? QColor(Qt::white) : kAccentLight, 2, Qt::SolidLine, Qt::RoundCap));
    if (close) {
        // The cross spans 9 by 9 around (15, 11), the middle of the 30 x 22 picture.
        p.drawLine(QPointF(10.5, 6.5), QPointF(19.5, 15.5));
        p.drawLine(QPointF(19.5, 6.5), QPointF(10.5, 15.5));
    } else {
        p.drawLine(QPointF(10, 15), QPointF(20, 15));
    }
    return image;
}

QImage Marker()
{
    QImage image = Blank(15, 18);
    QPainter p(&image);
    Smooth(p);
    QPainterPath arrow;
    arrow.moveTo(2, 1);
    arrow.lineTo(13, 8);
    arrow.lineTo(2, 15);
    arrow.closeSubpath();
    p.fillPath(arrow, kAccent);
    p.setPen(QPen(QColor(0x4e, 0x74, 0x2e), 1));
    p.drawPath(arrow);
    return image;
}

// --- Entry icons, drawn into a 24 x 24 box ----------------------------------

void DocumentIcon(QPainter& p, const QString& badge)
{
    // The outline leaves out the upper right corner; the two short lines after it draw the fold
    // there.
    QPainterPath page;
    page.moveTo(4, 1);
    page.lineTo(15, 1);
    page.lineTo(20, 6);
    page.lineTo(20, 23);
    page.lineTo(4, 23);
    page.closeSubpath();
    p.fillPath(page, kPaper);
    p.setPen(QPen(kInk, 1.2));
    p.drawPath(page);
    p.drawLine(QPointF(15, 1), QPointF(15, 6));
    p.drawLine(QPointF(15, 6), QPointF(20, 6));
    QPainterPath label;
    // The label starts 3 units left of the page and is painted after it, so it sticks out over the
    // page's edge.
    label.addRoundedRect(QRectF(1, 12, 18, 9), 2, 2);
    p.fillPath(label, QColor(0xb8, 0x3a, 0x2e));
    p.setPen(Qt::white);
    p.setFont(Font(7, true));
    p.drawText(QRectF(1, 12, 18, 9), Qt::AlignCenter, badge);
}

void FolderIcon(QPainter& p)
{
    QPainterPath back;
    back.moveTo(1, 5);
    back.lineTo(9, 5);
    back.lineTo(11, 8);
    back.lineTo(23, 8);
    back.lineTo(23, 21);
    back.lineTo(1, 21);
    back.closeSubpath();
    p.fillPath(back, QColor(0xd9, 0xa8, 0x3a));
    QPainterPath front;
    front.addRoundedRect(QRectF(1, 10, 22, 11), 1.5, 1.5);
    p.fillPath(front, QColor(0xf2, 0xc8, 0x5b));
    p.setPen(QPen(QColor(0x8a, 0x63, 0x12), 1));
    // The outline follows the back but is drawn after the front, which would otherwise cover its
    // lower part.
    p.drawPath(back);
    // Flame: a hot folder.
    QPainterPath flame;
    flame.moveTo(12, 19.5);
    flame.cubicTo(7.5, 18, 9, 14, 11, 12);
    flame.cubicTo(11, 14, 13, 14, 13, 11);
    flame.cubicTo(16, 13, 16.5, 18.5, 12, 19.5);
    p.fillPath(flame, QColor(0xd8, 0x4a, 0x1f));
}

void GearIcon(QPainter& p)
{
    QPainterPath gear;
    const QPointF c(12, 12);
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // Each step is a flat edge one sixteenth of a turn wide, on the outer radius for even i
        // and the inner for odd. Step 0 runs from -11.25 to 11.25 degrees at 11.0, step 1 on to
        // 33.75 at 8.3; the line between the two radii forms the tooth's flank.
        const double a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
        const double r = (i % 2 == 0) ? 11.0 : 8.3;
        const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 3.6, 3.6);
    // Cutting the hole out of the path, rather than painting over it, lets the entry's ground show
    // through and gives the hole an outline too.
    gear = gear.subtracted(hole);
    p.fillPath(gear, QColor(0x5d, 0x6d, 0x74));
    p.setPen(QPen(QColor(0x33, 0x40, 0x45), 1));
    p.drawPath(gear);
}

void HelpIcon(QPainter& p)
{
    // The gradient's centre lies up and left of the disc's, which makes the disc look lit from
    // there.
    QRadialGradient g(QPointF(9, 8), 14);
    g.setColorAt(0, QColor(0x7f, 0xb4, 0xe6));
    g.setColorAt(1, QColor(0x2a, 0x65, 0xa8));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x1d, 0x48, 0x7a), 1));
    p.drawEllipse(QPointF(12, 12), 11, 11);
    p.setPen(Qt::white);
    p.setFont(Font(16, true));
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
}

// A menu entry: its icon and label; the hover picture lies on a lit tile.
// The content sits low in the picture, level with the entry's marker.
QImage Entry(const QString& label, const std::function<void(QPainter&)>& icon, bool hover)
{
    QImage image = Blank(135, 35);
    QPainter p(&image);
    Smooth(p);
    if (hover) {
        QPainterPath tile;
        // The half-pixel offsets let the 1-pixel outline fill whole pixels, and 0.5 + 134 keeps it
        // inside the 135-pixel picture.
        tile.addRoundedRect(QRectF(0.5, 5.5, 134, 29), 6, 6);
        QLinearGradient g(0, 0, 0, 35);
        g.setColorAt(0, QColor(0xe6, 0xf2, 0xd3));
        g.setColorAt(1, QColor(0xcc, 0xe2, 0xae));
        p.fillPath(tile, g);
        p.setPen(QPen(kAccent, 1));
        p.drawPath(tile);
    }
    // The icon draws in its own 24 x 24 box and changes pen, brush and font as it likes; the
    // restore keeps that and the shift away from the label.
    p.save();
    p.translate(7, 8);
    icon(p);
    p.restore();
    p.setPen(hover ? QColor(0x1b, 0x3a, 0x12) : kInk);
    p.setFont(Font(12, true));
    // The text is centred on row 20, as is the icon (8 + 12). Both states use the same places, so
    // nothing jumps when the hover picture takes over.
    p.drawText(QRectF(37, 5, 98, 30), Qt::AlignLeft | Qt::AlignVCenter, label);
    return image;
}

// --- Button icons ----------------------------------------------------------

QImage Icon(int size, const std::function<void(QPainter&)>& draw)
{
    QImage image = Blank(size, size);
    QPainter p(&image);
    Smooth(p);
    // The draw functions think in a 16 x 16 box whatever the size. At 32 everything doubles, pen
    // widths included; the 24-unit entry icons do not fit this box.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return image;
}

void Disc(QPainter& p, const QColor& light, const QColor& dark)
{
    QRadialGradient g(QPointF(6, 5), 10);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setBrush(g);
    p.setPen(QPen(dark.darker(140), 0.8));
    // Radius 7.2 plus half the 0.8 pen reaches 7.6, inside the box's 8, so the rim is not cut off.
    p.drawEllipse(QPointF(8, 8), 7.2, 7.2);
}

void Glyph(QPainter& p, const QPainterPath& path)
{
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Disc leaves its gradient as the brush. drawPath fills open paths as if closed, so without
    // this the arrow's head would become a filled triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void AddIcon(QPainter& p)
{
    Disc(p, QColor(0x9c, 0xd8, 0x6a), QColor(0x3e, 0x8a, 0x2a));
    QPainterPath plus;
    plus.moveTo(8, 4.5);
    plus.lineTo(8, 11.5);
    plus.moveTo(4.5, 8);
    plus.lineTo(11.5, 8);
    Glyph(p, plus);
}

void RemoveIcon(QPainter& p)
{
    Disc(p, QColor(0xf0, 0x8a, 0x7a), QColor(0xb2, 0x2e, 0x22));
    QPainterPath minus;
    minus.moveTo(4.5, 8);
    minus.lineTo(11.5, 8);
    Glyph(p, minus);
}

void ArrowIcon(QPainter& p, bool up)
{
    Disc(p, QColor(0x8a, 0xbc, 0xee), QColor(0x2a, 0x62, 0xaa));
    QPainterPath arrow;
    // y grows downwards, so the upward tip has the smaller value. The wings end 3.4 behind the tip
    // either way: 4.2 + 3.4 = 7.6 and 11.8 - 3.4 = 8.4.
    const double tip = up ? 4.2 : 11.8, base = up ? 11.8 : 4.2, wing = up ? 7.6 : 8.4;
    arrow.moveTo(8, base);
    arrow.lineTo(8, tip);
    arrow.moveTo(4.8, wing);
    arrow.lineTo(8, tip);
    arrow.lineTo(11.2, wing);
    Glyph(p, arrow);
}

void EditIcon(QPainter& p)
{
    // A sheet with a pencil across it.
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 10, 13));
    p.setPen(QPen(QColor(0x9a, 0xa8, 0x9e), 0.8));
    for (double y = 4.5; y < 13; y += 2.5)
        p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
    p.save();
    // The pencil is drawn upright around its own origin, with the nib below. The turn by 45
    // degrees brings the nib to the lower left, near (6.5, 12.5) on the sheet.
    p.translate(10, 9);
    p.rotate(45);
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x12), 0.6));
    p.setBrush(QColor(0xf2, 0xb6, 0x33));
    p.drawRect(QRectF(-1.6, -7, 3.2, 9));
    p.setBrush(QColor(0xf3, 0xd9, 0xb1));
    QPainterPath nib;
    nib.moveTo(-1.6, 2);
    nib.lineTo(1.6, 2);
    nib.lineTo(0, 5);
    nib.closeSubpath();
    p.drawPath(nib);
    p.restore();
}

void ConvertIcon(QPainter& p)
{
    // A page turning into a picture, with the go arrow.
    p.setPen(QPen(kInk, 0.6));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1, 1, 8, 10.5));
    p.setBrush(QColor(0x7e, 0xb6, 0xe0));
    // Drawn after the page, so the picture covers its lower right part; the arrow at the end goes
    // over both, and its white outline sets it apart.
    p.drawRect(QRectF(6, 4.5, 9, 10.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x8a, 0x3a));
    QPainterPath hill;
    hill.moveTo(6.3, 14.7);
    hill.lineTo(9.5, 10.5);
    hill.lineTo(11.5, 12.5);
    hill.lineTo(13, 11);
    hill.lineTo(14.7, 14.7);
    hill.closeSubpath();
    p.drawPath(hill);
    p.setBrush(QColor(0xf4, 0xd0, 0x3e));
    p.drawEllipse(QPointF(12.5, 7.3), 1.2, 1.2);
    QPainterPath play;
    play.moveTo(0.8, 9);
    play.lineTo(6.2, 12.2);
    play.lineTo(0.8, 15.4);
    play.closeSubpath();
    p.setBrush(QColor(0x3e, 0x9a, 0x2a));
    p.setPen(QPen(Qt::white, 0.6));
    p.drawPath(play);
}

void StopIcon(QPainter& p)
{
    Disc(p, QColor(0xf0, 0x8a, 0x7a), QColor(0xb2, 0x2e, 0x22));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 5, 6, 6), 0.8, 0.8);
}

void ProgramIcon(QPainter& p)
{
    // A tile mosaic page: the product's mark.
    QPainterPath page;
    page.addRoundedRect(QRectF(1, 0.5, 14, 15), 2.2, 2.2);
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, kDarkTop.lighter(130));
    g.setColorAt(1, kDarkBottom);
    p.fillPath(page, g);
    const QColor tiles[] = {kAccentLight, kAccent, QColor(0x5f, 0x8f, 0x3f), QColor(0xf2, 0xf2, 0xe8)};
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The rows take colours 0 1 2, 2 3 0 and 0 1 2: no tile shares its colour with one
            // beside, above or below it, and the pale colour 3 appears only in the centre.
            p.setBrush(tiles[(r * 2 + c) % 4]);
            p.drawRoundedRect(QRectF(3 + c * 3.6, 3 + r * 3.6, 3, 3), 0.6, 0.6);
        }
    }
}

// One picture and its path, which serves both as the place to save it and as its entry in the
// resource list.
struct Output {
    QString file;  // relative to the output folder
    QImage image;
};

bool Write(const QString& folder, const std::vector<Output>& outputs)
{
    // The result is not looked at: if a folder is missing afterwards, saving into it fails below
    // and is reported there.
    QDir().mkpath(folder + QStringLiteral("/bitmaps"));
    QDir().mkpath(folder + QStringLiteral("/icons"));
    for (const Output& o : outputs) {
        // The first failure ends the run before the list is opened, so a newly written list names
        // only pictures that were saved.
        if (!o.image.save(folder + QLatin1Char('/') + o.file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(o.file));
            return false;
        }
    }
    QFile qrc(folder + QStringLiteral("/skin.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Declared after the file, so it is destroyed first and flushes its text while the file is
    // still open.
    QTextStream out(&qrc);
    out << "<RCC>\n  <qresource prefix=\"/\">\n";
    for (const Output& o : outputs)
        out << "    <file>" << o.file << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Text drawing needs the application object, though no window opens. It also removes Qt's own
    // options from argc and argv, so "-platform offscreen" can be given without upsetting the
    // count checked next.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 64;
    }
    auto bitmap = [](int id) { return QStringLiteral("bitmaps/%1.png").arg(id); };
    auto icon = [](int id) { return QStringLiteral("icons/%1.png").arg(id); };
    // Entry wants a function of the painter alone, so this binds the badge to DocumentIcon. The
    // badge is captured by value because the returned function outlives the call that made it.
    auto doc = [](const QString& badge) { return [badge](QPainter& p) { DocumentIcon(p, badge); }; };
    // Both numbers are spelled out because the hover one does not follow from the normal one: 170
    // goes with 171, but 172 with 169 and 182 with 175.
    struct EditionLabel {
        int normal, hover;
        const char* label;
        const char* badge;
    } editions[] = {
        {170, 171, "PDF to Image", "IMG"}, {172, 169, "PDF to TIFF", "TIF"}, {180, 181, "PDF to JPG", "JPG"},
        {178, 179, "PDF to GIF", "GIF"},   {182, 175, "PDF to WMF", "WMF"},  {176, 177, "PDF to EMF", "EMF"},
    };

    // The number becomes the file name, so it must be unique within its folder: a second picture
    // with the same number would overwrite the first and be listed twice.
    std::vector<Output> outputs = {
        {bitmap(139), Header()},
        {bitmap(137), MenuBackground()},
        {bitmap(136), Logo()},
        {bitmap(138), RightEdge()},
        {bitmap(135), BottomEdge()},
        {bitmap(130), WindowButton(false, false)},
        {bitmap(131), WindowButton(false, true)},
        {bitmap(132), WindowButton(true, false)},
        {bitmap(133), WindowButton(true, true)},
        {bitmap(134), Marker()},
        {bitmap(186), Entry(QStringLiteral("Hot Folder"), FolderIcon, false)},
        {bitmap(185), Entry(QStringLiteral("Hot Folder"), FolderIcon, true)},
        {bitmap(164), Entry(QStringLiteral("Preferences"), GearIcon, false)},
        {bitmap(163), Entry(QStringLiteral("Preferences"), GearIcon, true)},
        {bitmap(147), Entry(QStringLiteral("Help&About"), HelpIcon, false)},
        {bitmap(148), Entry(QStringLiteral("Help&About"), HelpIcon, true)},
        {icon(128), Icon(32, ProgramIcon)},
        {QStringLiteral("icons/tessaline.png"), Icon(256, ProgramIcon)},
        {icon(141), Icon(32, ConvertIcon)},
        {icon(146), Icon(32, StopIcon)},
        {icon(142), Icon(16, RemoveIcon)},
        {icon(143), Icon(16, [](QPainter& p) { ArrowIcon(p, false); })},
        {icon(144), Icon(16, [](QPainter& p) { ArrowIcon(p, true); })},
        {icon(145), Icon(16, AddIcon)},
        {icon(184), Icon(16, EditIcon)},
    };
    // Adds two pictures per edition; "PDF to TIFF" becomes bitmaps/172.png and, lit,
    // bitmaps/169.png.
    for (const EditionLabel& e : editions) {
        const QString label = QString::fromLatin1(e.label), badge = QString::fromLatin1(e.badge);
        outputs.push_back({bitmap(e.normal), Entry(label, doc(badge), false)});
        outputs.push_back({bitmap(e.hover), Entry(label, doc(badge), true)});
    }
    // The folder comes in the system's local encoding, unlike the Latin-1 labels above. A failed
    // write gives status 1, a wrong argument count 64.
    return Write(QString::fromLocal8Bit(argv[1]), outputs) ? 0 : 1;
}

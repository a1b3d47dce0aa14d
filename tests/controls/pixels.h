// Reading what a widget really drew.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

inline QImage Render(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline int CountColor(const QImage& image, const QColor& color, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += QColor(image.pixel(x, y)).rgb() == color.rgb();
    return n;
}

// The longest horizontal run of the colour in any row.
inline int LongestRun(const QImage& image, const QColor& color)
{
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = QColor(image.pixel(x, y)).rgb() == color.rgb() ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

// The smallest rectangle around the pixels that pass the test; null if none.
template <typename Test>
QRect BoundsWhere(const QImage& image, Test test)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

inline QRect BoundsOf(const QImage& image, const QColor& color)
{
    return BoundsWhere(image, [&](QRgb p) { return QColor(p).rgb() == color.rgb(); });
}

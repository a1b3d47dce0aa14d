/*
 * Looks up pictures and icon images and builds the two fixed fonts; each call makes a new object,
 * and nothing is cached here.
 */
#include "app/gui/skin.h"

#include "platform/gui/icon_resources.h"

#include <QStringList>

namespace skin {

QPixmap Picture(int id) { return QPixmap(QStringLiteral(":/bitmaps/%1.png").arg(id)); }

QIcon ProgramIcon()
{
    QIcon icon;
    // Either image may be missing; the icon then carries the other one, or stays empty when both
    // are.
    const QImage small = platform::LoadIconResource(128);
    if (!small.isNull())
        icon.addPixmap(QPixmap::fromImage(small));
    const QPixmap large(QStringLiteral(":/icons/tessaline.png"));
    if (!large.isNull())
        icon.addPixmap(large);
    return icon;
}

QFont DialogFont()
{
    // 8 points at 96 dpi, in a face of the same width class when the
    // designed one is not installed.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    // 8 points at 96 dpi are 8 * 96 / 72 = 10.67, hence 11 pixels; a pixel size does not change
    // with the screen's dpi.
    font.setPixelSize(11);
    return font;
}

QFont CaptionFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(16);
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace skin

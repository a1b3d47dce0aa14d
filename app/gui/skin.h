// The program's pictures, icon and fonts.
#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>

namespace skin {

// A skin picture by resource id; a null pixmap when there is none.
QPixmap Picture(int id);

// The program's icon (resource 128) with its larger sizes.
QIcon ProgramIcon();

// The font the dialogs are designed for, and the main window's caption font.
QFont DialogFont();
QFont CaptionFont();

}  // namespace skin

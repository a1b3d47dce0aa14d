#include "app/gui/options_page.h"

COptionsPage::COptionsPage(QWidget* parent) : QWidget(parent) {}

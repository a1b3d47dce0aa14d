#include "app/gui/about_page.h"

CAboutPage::CAboutPage(QWidget* parent) : QWidget(parent) {}

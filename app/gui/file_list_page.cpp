#include "app/gui/file_list_page.h"

CFileListPage::CFileListPage(QWidget* parent) : QWidget(parent) {}

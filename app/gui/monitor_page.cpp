#include "app/gui/monitor_page.h"

CMonitorPage::CMonitorPage(QWidget* parent) : QWidget(parent) {}

// The folder-monitoring page.
#pragma once

#include <QWidget>

class CMonitorPage : public QWidget {
    Q_OBJECT
public:
    explicit CMonitorPage(QWidget* parent = nullptr);
};

// The options page: what happens after a run, when an output file exists,
// the workers' priority and the run log.
#pragma once

#include <QWidget>

class COptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit COptionsPage(QWidget* parent = nullptr);
};

// The about page: product and version, the maker's links, help and the
// update check.
#pragma once

#include <QWidget>

class CAboutPage : public QWidget {
    Q_OBJECT
public:
    explicit CAboutPage(QWidget* parent = nullptr);
};

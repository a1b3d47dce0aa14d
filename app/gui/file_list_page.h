// The file-list page.
#pragma once

#include <QWidget>

class CFileListPage : public QWidget {
    Q_OBJECT
public:
    explicit CFileListPage(QWidget* parent = nullptr);
};

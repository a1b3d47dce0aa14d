// The program's only top-level window: a borderless skinned frame with a
// menu of four page entries on the left and one page shown at a time in the
// white frame. It holds the busy state that blocks switching and closing
// while a conversion or monitoring run is active.
#pragma once

#include "app/core/path_helper.h"

#include <QDialog>
#include <QRect>
#include <QString>

#include <array>

class CAboutPage;
class CFileListPage;
class CMonitorPage;
class COptionsPage;
class QLabel;

class CMainDialog : public QDialog {
    Q_OBJECT
public:
    enum Page { kFileList = 1, kMonitor = 2, kOptions = 3, kAbout = 4 };

    explicit CMainDialog(QWidget* parent = nullptr);
    ~CMainDialog() override;

    int CurrentPage() const { return m_nCurPage; }
    bool IsBusy() const { return m_bBusy != 0; }
    QWidget* PageWidget(int page) const;
    QWidget* PageFrame() const { return m_frame; }

    // Hot rectangles in client coordinates.
    QRect DragBarRect() const { return m_rcDragBar; }
    QRect MinimizeRect() const { return m_rcMinimize; }
    QRect CloseRect() const { return m_rcClose; }
    QRect MenuRect(int page) const { return m_rcMenu[page - 1]; }

    static const char* BusyMessage();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    void FixSkinLayout();
    void CacheHotRects();
    void SetupEditionMenu();
    void HideAllPages();
    void ApplyRoundedOutline();
    void ShowPage(int page);
    void ShowBusyMessage();
    void OnBusyState(int state);
    QWidget* Control(int id) const;
    void ShowControl(int id, bool show) const;

    QRect m_rcDragBar;
    QRect m_rcMinimize;
    QRect m_rcClose;
    std::array<QRect, 4> m_rcMenu;
    CAboutPage* m_pageAbout = nullptr;
    CFileListPage* m_pageFileList = nullptr;
    COptionsPage* m_pageOptions = nullptr;
    CMonitorPage* m_pageMonitor = nullptr;
    QWidget* m_frame = nullptr;
    QString m_szEditionKey;
    int m_nCurPage = kFileList;
    int m_bBusy = 0;
    int m_nEditionRow = -1;  // row of the edition table, -1 for none
    CPathHelper m_pathHelper;
};

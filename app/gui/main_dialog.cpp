#include "app/gui/main_dialog.h"

#include "app/core/app_state.h"
#include "app/core/settings_file.h"
#include "app/gui/about_page.h"
#include "app/gui/file_list_page.h"
#include "app/gui/main_dialog_template.h"
#include "app/gui/monitor_page.h"
#include "app/gui/options_page.h"
#include "app/gui/skin.h"
#include "controls/dialog_layout.h"
#include "controls/key_filter.h"
#include "platform/gui/busy_event.h"
#include "platform/gui/user_feedback.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

using namespace maindlg;

namespace {

constexpr int kDesignWidth = 773;
constexpr int kDesignHeight = 530;
constexpr int kCornerDiameter = 15;

QWidget* MakeControl(const platform::ControlTemplate& c, QWidget* parent)
{
    if (c.kind != platform::ControlKind::Custom)
        return nullptr;
    if (const int picture = PictureOf(c.id)) {
        auto* label = new QLabel(parent);
        label->setPixmap(skin::Picture(picture));
        // Mouse messages over the pictures belong to the window, as over
        // plain static pictures.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    }
    auto* frame = new QWidget(parent);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents, c.id != kPageFrame);
    return frame;
}

// A picture control takes the size of its picture, wherever the template
// puts it.
void FitPicturesToTheirSize(QWidget* dialog)
{
    for (auto* label : dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QPixmap pixmap = label->pixmap();
        if (!pixmap.isNull())
            label->resize(pixmap.deviceIndependentSize().toSize());
    }
}

}  // namespace

const char* CMainDialog::BusyMessage() { return "Converting, don't allow this operation."; }

CMainDialog::CMainDialog(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowIcon(skin::ProgramIcon());
    setMouseTracking(true);
    controls::SetPreTranslateFilter(this, controls::FilterEnterAndEscape);
    platform::SetMainWindow(this);
    OnInitDialog();
}

CMainDialog::~CMainDialog()
{
    if (platform::MainWindow() == this)
        platform::SetMainWindow(nullptr);
}

QWidget* CMainDialog::Control(int id) const { return platform::FindControl(this, id); }

void CMainDialog::ShowControl(int id, bool show) const
{
    if (QWidget* w = Control(id))
        w->setVisible(show);
}

void CMainDialog::OnInitDialog()
{
    setFont(skin::DialogFont());
    platform::BuildDialog(this, MainDialogTemplate(), MakeControl);
    FitPicturesToTheirSize(this);
    m_frame = Control(kPageFrame);
    m_frame->setAutoFillBackground(true);
    QPalette white = m_frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_frame->setPalette(white);

    // A dialog template is centred when it is made; a layout that had to be
    // fixed to the design pixels moves to the screen's corner instead.
    const bool designSize = width() == kDesignWidth;
    FixSkinLayout();
    // The skin is drawn at fixed pixels: nothing for a window manager to
    // maximize or stretch.
    setFixedSize(size());
    m_szEditionKey = QStringLiteral(TESS_EDITION_KEY);
    ApplyRoundedOutline();
    setWindowTitle(QStringLiteral("Tessaline"));
    CacheHotRects();

    auto* caption = static_cast<QLabel*>(Control(kCaption));
    caption->setText(QStringLiteral("Tessaline"));
    caption->setFont(skin::CaptionFont());
    QPalette green = caption->palette();
    green.setColor(QPalette::WindowText, QColor(205, 230, 155));
    caption->setPalette(green);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_pageAbout = new CAboutPage(m_frame);
    m_pageFileList = new CFileListPage(m_frame);
    m_pageOptions = new COptionsPage(m_frame);
    m_pageMonitor = new CMonitorPage(m_frame);
    for (QWidget* page : {static_cast<QWidget*>(m_pageAbout), static_cast<QWidget*>(m_pageFileList),
                          static_cast<QWidget*>(m_pageOptions), static_cast<QWidget*>(m_pageMonitor)}) {
        page->hide();
        page->setGeometry(m_frame->rect());
    }

    SetupEditionMenu();

    const CSettingsFile settings(theApp.m_szSettingsPath);
    if (settings.Get(keys::autorun) == 1) {
        m_bBusy = 1;
        m_nCurPage = kMonitor;
        HideAllPages();
        ShowControl(kFirstMarker + 1, true);
        m_pageMonitor->show();
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (designSize)
            move(screen->availableGeometry().center() - rect().center());
    }
}

void CMainDialog::FixSkinLayout()
{
    if (width() == kDesignWidth)
        return;
    const struct {
        int id;
        QRect pixels;
    } fixed[] = {
        {kHeader, {0, 0, 773, 59}},          {kMenuBackground, {0, 57, 170, 288}},
        {kLogo, {0, 310, 170, 220}},         {kRightEdge, {764, 49, 9, 467}},
        {kBottomEdge, {170, 515, 603, 15}},  {kMinimize, {698, 0, 30, 22}},
        {kMinimizeHover, {698, 0, 30, 22}},  {kClose, {728, 0, 30, 22}},
        {kCloseHover, {728, 0, 30, 22}},
    };
    for (const auto& f : fixed) {
        if (QWidget* w = Control(f.id))
            w->setGeometry(f.pixels);
    }
    const float sx = float(kDesignWidth) / float(width());
    const float sy = float(kDesignHeight) / float(height());
    controls::ScaleDialogControl(this, kDragBar, sx, sy, 1);
    controls::ScaleDialogControl(this, kCaption, sx, sy, 1);
    for (int k = 0; k < 5; ++k)
        controls::ScaleDialogControl(this, kFirstHotArea + k, sx, sy, 1);
    for (int k = 0; k < 5; ++k)
        controls::ScaleDialogControl(this, kFirstMarker + k, sx, sy, 0);
    setGeometry(0, 0, kDesignWidth, kDesignHeight);
}

void CMainDialog::ApplyRoundedOutline()
{
    // The outline of a rounded rectangle with 15 x 15 corner ellipses.
    const int w = width(), h = height(), d = kCornerDiameter, r = d / 2;
    QRegion outline(r, 0, w - 2 * r, h);
    outline += QRegion(0, r, w, h - 2 * r);
    outline += QRegion(0, 0, d, d, QRegion::Ellipse);
    outline += QRegion(w - d, 0, d, d, QRegion::Ellipse);
    outline += QRegion(0, h - d, d, d, QRegion::Ellipse);
    outline += QRegion(w - d, h - d, d, d, QRegion::Ellipse);
    setMask(outline);
    // The mask shapes the window where the window system honours it; the
    // pictures are clipped to the outline as well and the window paints no
    // background of its own, so the corners stay clear wherever it is drawn
    // (a compositor that ignores masks, a grab of the window).
    setAttribute(Qt::WA_TranslucentBackground);
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!QRegion(child->geometry()).subtracted(outline).isEmpty())
            child->setMask(outline.translated(-child->pos()));
    }
}

void CMainDialog::CacheHotRects()
{
    auto rectOf = [this](int id) { return Control(id) ? Control(id)->geometry() : QRect(); };
    m_rcDragBar = rectOf(kDragBar);
    m_rcMinimize = rectOf(kMinimize);
    m_rcClose = rectOf(kClose);
    for (int k = 0; k < 4; ++k)
        m_rcMenu[k] = rectOf(kFirstHotArea + k);
    const QRect menu = rectOf(kMenuBackground), header = rectOf(kHeader);
    const QRect right = rectOf(kRightEdge), bottom = rectOf(kBottomEdge);
    const int left = menu.x() + menu.width(), top = header.y() + header.height();
    m_frame->setGeometry(left, top, right.x() - left, bottom.y() - top);
}

void CMainDialog::SetupEditionMenu()
{
    const QWidget* sample = Control(kFixedEntries[2].normalControl);
    const QSize entrySize = sample ? sample->size() : QSize(135, 35);
    auto place = [&](int id, int entry, bool show) {
        if (QWidget* w = Control(id)) {
            w->setGeometry(QRect(m_rcMenu[entry - 1].topLeft(), entrySize));
            w->setVisible(show);
        }
    };
    for (size_t i = 0; i < kEditions.size(); ++i) {
        const Edition& e = kEditions[i];
        if (m_szEditionKey.compare(QLatin1String(e.key), Qt::CaseInsensitive) != 0)
            continue;
        m_nEditionRow = static_cast<int>(i);
        theApp.m_nOutputTypeCode = e.outputTypeCode;
        place(e.normalControl, 1, true);
        place(e.hoverControl, 1, false);
        break;
    }
    m_pageFileList->show();
    for (int k = 0; k < 3; ++k) {
        place(kFixedEntries[k].normalControl, k + 2, true);
        place(kFixedEntries[k].hoverControl, k + 2, false);
    }
}

void CMainDialog::HideAllPages()
{
    for (int k = 0; k < 5; ++k)
        ShowControl(kFirstMarker + k, false);
    m_pageAbout->hide();
    m_pageFileList->hide();
    m_pageMonitor->hide();
    m_pageOptions->hide();
}

QWidget* CMainDialog::PageWidget(int page) const
{
    switch (page) {
    case kFileList:
        return m_pageFileList;
    case kMonitor:
        return m_pageMonitor;
    case kOptions:
        return m_pageOptions;
    case kAbout:
        return m_pageAbout;
    }
    return nullptr;
}

void CMainDialog::ShowPage(int page)
{
    m_nCurPage = page;
    HideAllPages();
    ShowControl(kFirstMarker + page - 1, true);
    PageWidget(page)->show();
}

void CMainDialog::ShowBusyMessage()
{
    platform::ShowMessageBox(this, QString::fromLatin1(BusyMessage()), QMessageBox::Ok, QMessageBox::Warning);
}

void CMainDialog::OnBusyState(int state) { m_bBusy = state; }

bool CMainDialog::event(QEvent* e)
{
    if (e->type() == platform::BusyEvent::EventType()) {
        OnBusyState(static_cast<platform::BusyEvent*>(e)->state());
        e->accept();
        return true;
    }
    return QDialog::event(e);
}

void CMainDialog::paintEvent(QPaintEvent*)
{
    // The pictures cover the client area; only the page frame is white.
    QPainter p(this);
    p.fillRect(m_frame->geometry(), Qt::white);
}

void CMainDialog::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    ShowControl(kMinimizeHover, m_rcMinimize.contains(at));
    ShowControl(kCloseHover, m_rcClose.contains(at));
    const bool overFirst = m_rcMenu[0].contains(at);
    for (size_t i = 0; i < kEditions.size(); ++i)
        ShowControl(kEditions[i].hoverControl, overFirst && static_cast<int>(i) == m_nEditionRow);
    for (int k = 0; k < 3; ++k)
        ShowControl(kFixedEntries[k].hoverControl, m_rcMenu[k + 1].contains(at));
    QDialog::mouseMoveEvent(e);
}

void CMainDialog::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_rcDragBar.contains(e->position().toPoint())) {
        if (QWindow* window = windowHandle())
            window->startSystemMove();
    }
    QDialog::mousePressEvent(e);
}

void CMainDialog::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(e);
        return;
    }
    const QPoint at = e->position().toPoint();
    if (m_rcMinimize.contains(at)) {
        ShowControl(kMinimizeHover, false);
        showMinimized();
    } else if (m_rcClose.contains(at)) {
        if (m_bBusy) {
            ShowBusyMessage();
            return;
        }
        accept();
        return;
    } else {
        for (int k = 1; k <= 4; ++k) {
            if (!m_rcMenu[k - 1].contains(at))
                continue;
            if (m_bBusy) {
                ShowBusyMessage();
                return;
            }
            if (k != m_nCurPage)
                ShowPage(k);
            break;
        }
    }
    QDialog::mouseReleaseEvent(e);
}

void CMainDialog::closeEvent(QCloseEvent* e)
{
    // The window manager's close (Alt+F4, the taskbar) is a close too.
    if (m_bBusy) {
        e->ignore();
        ShowBusyMessage();
        return;
    }
    QDialog::closeEvent(e);
}

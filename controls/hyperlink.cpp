#include "controls/hyperlink.h"

#include "platform/gui/desktop.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/user_feedback.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

const QEvent::Type WM_XHYPERLINK_CLICKED = static_cast<QEvent::Type>(QEvent::registerEventType());

namespace {

constexpr int kHoverPeriodMs = 100;
constexpr int kOpenSucceeded = 42;
constexpr int kOpenFailed = 2;  // the "file not found" answer of the opener
constexpr int kNothingToOpen = 36;

}  // namespace

int OpenUrl(const QString& address, bool)
{
    // There is one kind of desktop window, so the new-window choice changes nothing here.
    // Nothing to open is not a failure: no beep for a link without address.
    if (address.isEmpty())
        return kNothingToOpen;
    return platform::OpenOnDesktop(address) ? kOpenSucceeded : kOpenFailed;
}

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMouseTracking(true);
    m_normalFont = font();
    m_underlinedFont = font();
    m_underlinedFont.setUnderline(true);
    m_hoverTimer.setInterval(kHoverPeriodMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CHyperLink::OnTimer);
}

CHyperLink::~CHyperLink() = default;

void CHyperLink::PreSubclassWindow()
{
    if (m_url.isEmpty())
        m_url = text();
    if (text().isEmpty())
        SetLinkText(m_url);
    m_normalFont = font();
    m_underlinedFont = font();
    m_underlinedFont.setUnderline(true);
    FitToText();
    LoadHandCursor();
    if (m_toolTipOn)
        setToolTip(m_url);
}

void CHyperLink::SetUrl(const QString& address)
{
    m_url = address;
    FitToText();
    if (m_toolTipOn)
        setToolTip(m_url);
}

void CHyperLink::MarkVisited(bool visited)
{
    m_visited = visited;
    update();
}

void CHyperLink::SetUnderlineMode(int mode)
{
    if (mode == m_underlineMode)
        return;
    setFont(mode == kUnderlineAlways ? m_underlinedFont : m_normalFont);
    update();
    m_underlineMode = mode;
}

void CHyperLink::SetLinkText(const QString& text)
{
    setText(QString());
    repaint();
    setText(text);
    FitToText();
}

void CHyperLink::SetColors(const QColor& link, const QColor& visited, const QColor& hover)
{
    m_linkColor = link;
    m_visitedColor = visited;
    m_hoverColor = hover;
    update();
}

void CHyperLink::SetBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void CHyperLink::FitToText()
{
    if (!m_fitToText)
        return;
    const QFontMetrics metrics(m_underlinedFont);
    const QString t = text();
    const QSize extra = size() - contentsRect().size();
    const int newWidth = metrics.horizontalAdvance(t) + extra.width();
    const int newHeight = metrics.height() + extra.height();
    QRect r = geometry();
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignVCenter) {
        const int d = (r.height() - newHeight) / 2;
        r.adjust(0, d, 0, -d);
    } else {
        r.setHeight(newHeight);
    }
    if (a & Qt::AlignHCenter) {
        const int d = (r.width() - newWidth) / 2;
        r.adjust(d, 0, -d, 0);
    } else if (a & Qt::AlignRight) {
        r.setLeft(r.left() + r.width() - newWidth);
    } else {
        r.setWidth(newWidth);
    }
    setGeometry(r);
}

void CHyperLink::LoadHandCursor()
{
    if (m_cursorSet)
        return;
    setCursor(Qt::PointingHandCursor);
    m_cursorSet = true;
}

QColor CHyperLink::CurrentTextColor() const
{
    if (m_hover)
        return m_hoverColor;
    return m_visited ? m_visitedColor : m_linkColor;
}

void CHyperLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor background =
        m_backgroundColor.isValid() ? m_backgroundColor : palette().color(QPalette::Button);
    p.fillRect(rect(), background);
    p.setFont(font());
    p.setPen(CurrentTextColor());
    p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_hover) {
        m_hover = true;
        if (m_underlineMode == kUnderlineHover)
            setFont(m_underlinedFont);
        update();
        m_hoverTimer.start();
    }
    QLabel::mouseMoveEvent(event);
}

void CHyperLink::OnTimer()
{
    if (!m_hover || rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    m_hover = false;
    m_hoverTimer.stop();
    if (m_underlineMode != kUnderlineAlways)
        setFont(m_normalFont);
    update();
}

void CHyperLink::mousePressEvent(QMouseEvent* event)
{
    m_pressedInside = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressedInside && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressedInside = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        OnClicked();
}

void CHyperLink::OnClicked()
{
    m_hover = false;
    const int result = m_openOnClick ? OpenUrl(m_url, m_newWindow) : 33;
    // A failed open leaves a link that was opened before as visited.
    if (result > 32)
        MarkVisited(true);
    else
        platform::Beep(platform::BeepKind::Warning);
    SendClickNotice();
}

void CHyperLink::SendClickNotice()
{
    if (!m_notifyParent)
        return;
    const int id = platform::ControlId(this);
    if (QWidget* parent = parentWidget()) {
        CHyperLinkClickedEvent notice(id);
        QCoreApplication::sendEvent(parent, &notice);
    }
    emit Clicked(id);
}

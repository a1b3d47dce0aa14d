#include "controls/image_button.h"

#include "platform/gui/desktop.h"
#include "platform/gui/icon_resources.h"
#include "platform/gui/user_feedback.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace {

constexpr int kMaxUrlBytes = 259;

QString Utf8Prefix(const QString& text, int maxBytes)
{
    QString out;
    int bytes = 0;
    for (int i = 0; i < text.size();) {
        const int len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int charBytes = text.mid(i, len).toUtf8().size();
        if (bytes + charBytes > maxBytes)
            break;
        out += text.mid(i, len);
        bytes += charBytes;
        i += len;
    }
    return out;
}

// A line from `from` toward `to` without its end point.
void LineTo(QPainter& p, const QColor& color, QPoint from, QPoint to)
{
    const int dx = (to.x() > from.x()) - (to.x() < from.x());
    const int dy = (to.y() > from.y()) - (to.y() < from.y());
    if (from == to)
        return;
    p.setPen(color);
    p.drawLine(from, to - QPoint(dx, dy));
}

// A rectangle's edges: top and left in one colour, bottom and right in another.
void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    const int w = r.width();
    const int h = r.height();
    p.fillRect(r.x(), r.y(), w - 1, 1, topLeft);
    p.fillRect(r.x(), r.y(), 1, h - 1, topLeft);
    p.fillRect(r.x() + w - 1, r.y(), 1, h, bottomRight);
    p.fillRect(r.x(), r.y() + h - 1, w, 1, bottomRight);
}

void FrameRect(QPainter& p, const QRect& r, const QColor& color)
{
    p.fillRect(r.x(), r.y(), r.width(), 1, color);
    p.fillRect(r.x(), r.bottom(), r.width(), 1, color);
    p.fillRect(r.x(), r.y(), 1, r.height(), color);
    p.fillRect(r.right(), r.y(), 1, r.height(), color);
}

QImage MapNonBlack(const QImage& source, QRgb (*map)(QRgb))
{
    if (source.isNull())
        return QImage();
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = row[x];
            if ((c & 0xFFFFFFu) != 0)
                row[x] = (c & 0xFF000000u) | (map(c) & 0xFFFFFFu);
        }
    }
    return out;
}

}  // namespace

CImageButton::CImageButton(QWidget* parent) : QPushButton(parent)
{
    setMouseTracking(true);
    ResetColors(false);
    // Connected first, so the button's own reaction runs before the parent's.
    connect(this, &QAbstractButton::clicked, this, &CImageButton::OnClicked);
}

CImageButton::~CImageButton()
{
    delete m_menu;
}

void CImageButton::PreSubclassWindow(int buttonType)
{
    m_templateType = buttonType & 31;
    if (m_templateType & 2)
        m_checkMode = true;
    if (m_templateType == 1) {
        setDefault(true);
        m_templateType = 0;
    }
}

int CImageButton::SetIcon(int activeId, int restId)
{
    return SetIconFromResource(activeId, 0, 0, restId, 0, 0);
}

void CImageButton::PostIcon(int activeId, int restId)
{
    QPointer<CImageButton> self(this);
    QMetaObject::invokeMethod(
        this, [self, activeId, restId] {
            if (self)
                self->SetIcon(activeId, restId);
        },
        Qt::QueuedConnection);
}

int CImageButton::SetIconFromResource(int activeId, int activeWidth, int activeHeight, int restId,
                                      int restWidth, int restHeight)
{
    const QImage active = platform::LoadIconResource(activeId, QSize(activeWidth, activeHeight));
    if (restId == kRestGray || restId == kRestDimmed)
        return SetIconHandles(active, static_cast<RestIcon>(restId));
    QImage rest;
    if (restId != kRestNone)
        rest = platform::LoadIconResource(restId, QSize(restWidth, restHeight));
    return SetIconHandles(active, rest);
}

int CImageButton::SetIconHandles(const QImage& active, const QImage& rest)
{
    ReleaseImages();
    if (!active.isNull()) {
        m_icons[0] = active.convertToFormat(QImage::Format_ARGB32);
        if (!rest.isNull())
            m_icons[1] = rest.convertToFormat(QImage::Format_ARGB32);
    }
    update();
    return 0;
}

int CImageButton::SetIconHandles(const QImage& active, RestIcon rest)
{
    if (active.isNull() || rest == kRestNone)
        return SetIconHandles(active, QImage());
    const QImage copy = rest == kRestGray ? MakeGrayIcon(active) : MakeDimmedIcon(active);
    if (copy.isNull()) {
        ReleaseImages();
        update();
        return 1;
    }
    return SetIconHandles(active, copy);
}

int CImageButton::SetBitmaps(const QPixmap& active, const QPixmap& rest)
{
    ReleaseImages();
    if (!active.isNull()) {
        m_bitmaps[0] = active;
        m_bitmaps[1] = rest;
    }
    update();
    return 0;
}

void CImageButton::ReleaseImages()
{
    for (int i = 0; i < 2; ++i) {
        m_icons[i] = QImage();
        m_bitmaps[i] = QPixmap();
    }
}

int CImageButton::SetImageAlignment(int alignment, bool redraw)
{
    if (alignment < 0 || alignment > 3)
        return 4;
    m_alignment = alignment;
    if (redraw)
        update();
    return 0;
}

int CImageButton::SetPressOffset(int style, bool redraw)
{
    if (style == 0)
        m_pressedOffset = QPoint(1, 1);
    else if (style == 1)
        m_pressedOffset = QPoint(0, 2);
    else
        return 6;
    if (redraw)
        update();
    return 0;
}

int CImageButton::SetCheck(int check, bool redraw)
{
    if (m_checkMode) {
        m_checkState = check != 0;
        if (redraw)
            update();
    }
    return 0;
}

int CImageButton::OnSetCheck(int state)
{
    SetCheck(state == 1 || state == 2 ? 1 : 0, true);
    return 0;
}

int CImageButton::ResetColors(bool redraw)
{
    const QPalette& pal = palette();
    for (int i = 0; i < 3; ++i) {
        m_background[i] = pal.color(QPalette::Button);
        m_text[i] = pal.color(QPalette::ButtonText);
    }
    if (redraw)
        update();
    return 0;
}

int CImageButton::SetUrl(const QString& address)
{
    m_url = Utf8Prefix(address, kMaxUrlBytes);
    return 0;
}

void CImageButton::SetParentBackground(bool on)
{
    m_parentBackground = on;
    m_backgroundCache = QPixmap();
    update();
}

void CImageButton::SetMenu(QMenu* menu)
{
    if (menu == m_menu)
        return;
    delete m_menu;
    m_menu = menu;
    if (m_menu)
        m_menu->setParent(this, m_menu->windowFlags());
}

CImageButton::ColorPair CImageButton::CurrentPair() const
{
    if (m_hover || m_pressed)
        return kActive;
    return m_focused ? kFocus : kRest;
}

void CImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();
    m_pressed = m_checkMode ? (isDown() || m_checkState) : (isDown() || m_menuOpen);
    m_focused = hasFocus();
    m_disabled = !isEnabled();

    QRect background = item;
    if (m_parentBackground)
        PaintParentBackground(p);
    else
        DrawBackground(p, background);
    DrawBorder(p, background);

    const QString caption = text();
    QRect captionRect = item;
    if (!m_icons[0].isNull())
        DrawIcon(p, !caption.isEmpty(), item, captionRect, m_pressed, m_disabled);
    if (!m_bitmaps[0].isNull())
        DrawBitmap(p, !caption.isEmpty(), item, captionRect, m_pressed, m_disabled);
    if (!caption.isEmpty())
        DrawCaption(p, caption, item, captionRect, m_pressed, m_disabled);

    if (m_focused && (!m_flat || m_focusRectWhenFlat)) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = background.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void CImageButton::DrawBackground(QPainter& p, QRect& rect)
{
    if (!m_flat && (m_focused || isDefault())) {
        FrameRect(p, rect, Qt::black);
        rect.adjust(1, 1, -1, -1);
    }
    p.fillRect(rect, m_background[CurrentPair()]);
}

void CImageButton::DrawBorder(QPainter& p, QRect& rect)
{
    const QPalette& pal = palette();
    const QColor highlight = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    if (m_flat) {
        if (!m_flatBorder)
            return;
        if (m_pressed)
            Draw3dRect(p, rect, shadow, highlight);
        else if (m_hover)
            Draw3dRect(p, rect, highlight, shadow);
        return;
    }
    if (m_pressed) {
        FrameRect(p, rect, shadow);
        return;
    }
    // Window-style edges: right and bottom are one past the last pixel.
    const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
    const QPen old = p.pen();
    LineTo(p, highlight, {l, b - 1}, {l, t});
    LineTo(p, highlight, {l, t}, {r, t});
    LineTo(p, pal.color(QPalette::Midlight), {l + 1, b - 1}, {l + 1, t + 1});
    LineTo(p, pal.color(QPalette::Midlight), {l + 1, t + 1}, {r, t + 1});
    LineTo(p, pal.color(QPalette::Shadow), {l, b - 1}, {r - 1, b - 1});
    LineTo(p, pal.color(QPalette::Shadow), {r - 1, b - 1}, {r - 1, t - 1});
    LineTo(p, shadow, {l + 1, b - 2}, {r - 2, b - 2});
    LineTo(p, shadow, {r - 2, b - 2}, {r - 2, t});
    p.setPen(old);
}

QRect CImageButton::ComputeImageRect(bool hasCaption, const QRect& item, QRect& caption, bool pressed,
                                     QSize image) const
{
    const int l = item.left(), t = item.top();
    const int r = item.left() + item.width(), b = item.top() + item.height();
    const int w = image.width(), h = image.height();
    const int centredLeft = l + (r - l - w) / 2;
    const int centredTop = t + (b - t - h) / 2;
    int left = centredLeft;
    int top = centredTop;
    switch (m_alignment) {
    case 0:
        if (hasCaption) {
            left = l + m_imageMargin.x();
            caption.setLeft(caption.left() + w + m_imageMargin.x());
        }
        break;
    case 1:
        if (hasCaption) {
            top = t + m_imageMargin.y();
            caption.setTop(caption.top() + h);
        }
        break;
    case 2:
        if (hasCaption) {
            left = r - m_imageMargin.x() - w;
            const int oldLeft = caption.left();
            const int oldRight = caption.left() + caption.width();
            caption.setLeft(m_imageMargin.x());
            caption.setRight(oldRight - oldLeft - m_imageMargin.x() - w - 1);
        } else {
            top = t;
        }
        break;
    default:
        left = l;
        top = t;
        break;
    }
    if (pressed && !m_checkMode) {
        left += m_pressedOffset.x();
        top += m_pressedOffset.y();
    }
    return QRect(QPoint(left, top), item.bottomRight());
}

bool CImageButton::ChooseActiveImage() const
{
    return m_checkMode ? m_pressed : (m_pressed || m_hover);
}

void CImageButton::DrawIcon(QPainter& p, bool hasCaption, const QRect& item, QRect& caption, bool pressed,
                            bool disabled)
{
    const int pick = (ChooseActiveImage() || m_icons[1].isNull()) ? 0 : 1;
    const QImage& icon = m_icons[pick];
    const QRect place = ComputeImageRect(hasCaption, item, caption, pressed, icon.size());
    if (disabled) {
        QStyleOption opt;
        opt.initFrom(this);
        p.drawPixmap(place.topLeft(),
                     style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(icon), &opt));
    } else {
        p.drawImage(place.topLeft(), icon);
    }
}

void CImageButton::DrawBitmap(QPainter& p, bool hasCaption, const QRect& item, QRect& caption, bool pressed,
                              bool disabled)
{
    const int pick = (ChooseActiveImage() || m_bitmaps[1].isNull()) ? 0 : 1;
    const QPixmap& bitmap = m_bitmaps[pick];
    const QRect place = ComputeImageRect(hasCaption, item, caption, pressed, bitmap.size());
    if (disabled && m_disabledBitmapStyle) {
        QStyleOption opt;
        opt.initFrom(this);
        p.drawPixmap(place.topLeft(), style()->generatedIconPixmap(QIcon::Disabled, bitmap, &opt));
    } else {
        p.drawPixmap(place.topLeft(), bitmap);
    }
}

void CImageButton::DrawCaption(QPainter& p, const QString& caption, const QRect&, QRect& captionRect,
                               bool pressed, bool disabled)
{
    if (pressed && !m_checkMode)
        captionRect.translate(m_pressedOffset);
    const int flags = Qt::TextWordWrap | Qt::AlignHCenter;
    const QSize measured = p.fontMetrics().boundingRect(captionRect, flags, caption).size();
    const QRect place(captionRect.left() + (captionRect.width() - measured.width()) / 2,
                      captionRect.top() + (captionRect.height() - measured.height()) / 2, measured.width(),
                      measured.height());
    if (disabled) {
        p.setPen(palette().color(QPalette::Light));
        p.drawText(place.translated(1, 1), flags, caption);
        p.setPen(palette().color(QPalette::Dark));
        p.drawText(place, flags, caption);
        return;
    }
    p.setPen(m_text[CurrentPair()]);
    p.drawText(place, flags, caption);
}

void CImageButton::PaintParentBackground(QPainter& p)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    if (m_backgroundCache.isNull()) {
        m_backgroundCache = QPixmap(size());
        m_backgroundCache.fill(Qt::transparent);
        parent->render(&m_backgroundCache, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    }
    p.drawPixmap(0, 0, m_backgroundCache);
}

void CImageButton::OnMouseAt(const QPoint& pos, Qt::MouseButtons buttons)
{
    // Dragging onto the button with the button held does not light it.
    if ((buttons & Qt::LeftButton) && !m_hover)
        return;
    if (!m_flat)
        return;
    const bool activeOk = m_trackWhenInactive || QApplication::activeWindow() != nullptr;
    if (rect().contains(pos) && activeOk) {
        if (!m_hover) {
            m_hover = true;
            update();
            platform::PlayNamedSound(m_hoverSound);
        }
        return;
    }
    ClearHover();
}

void CImageButton::ClearHover()
{
    if (m_flat && m_hover) {
        m_hover = false;
        update();
    }
}

void CImageButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    OnMouseAt(event->position().toPoint(), event->buttons());
}

void CImageButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    OnMouseAt(event->position().toPoint(), QGuiApplication::mouseButtons());
}

void CImageButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    ClearHover();
}

void CImageButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    ClearHover();
}

void CImageButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click is a click of its own.
    mousePressEvent(event);
}

void CImageButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled())
            MoveFocusOnDisable();
        ClearHover();
        break;
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            ClearHover();
        break;
    case QEvent::PaletteChange:
        m_backgroundCache = QPixmap();
        ResetColors(true);
        break;
    default:
        break;
    }
}

void CImageButton::MoveFocusOnDisable()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (parent->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(parent) &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    parent->setFocus(Qt::OtherFocusReason);
}

void CImageButton::OnClicked()
{
    setFocus(Qt::MouseFocusReason);
    platform::PlayNamedSound(m_clickSound);
    if (m_checkMode) {
        m_checkState = !m_checkState;
        update();
    } else if (m_menu) {
        m_menuOpen = true;
        repaint();
        emit MenuAboutToOpen(m_menu);
        QAction* chosen = m_menu->exec(mapToGlobal(QPoint(0, height())));
        m_menuOpen = false;
        update();
        if (chosen) {
            const int command = chosen->data().toInt();
            QMetaObject::invokeMethod(this, [this, command] { emit MenuCommand(command); }, Qt::QueuedConnection);
        }
    } else if (!m_url.isEmpty()) {
        platform::OpenOnDesktop(m_url);
    }
}

QRgb CImageButton::ScaleColor(QRgb color, double factor)
{
    if (factor <= 0 || factor > 1)
        return color;
    auto scale = [factor](int c) { return static_cast<int>(c - c * factor); };
    return qRgba(scale(qRed(color)), scale(qGreen(color)), scale(qBlue(color)), qAlpha(color));
}

QImage CImageButton::MakeGrayIcon(const QImage& source)
{
    return MapNonBlack(source, [](QRgb c) {
        // Weights in thousandths, so white stays exactly white.
        const int g = (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
        return qRgb(g, g, g);
    });
}

QImage CImageButton::MakeDimmedIcon(const QImage& source)
{
    return MapNonBlack(source, [](QRgb c) { return ScaleColor(c, 0.25); });
}

// A static text that works as a web link: link colours, underline while the
// mouse is over it, a hand cursor, the address as tooltip, sized to its text,
// and a click opens the address on the desktop.
#pragma once

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QTimer>

// Sent to the link's parent after a click when the link's notify setting is
// on; the control id travels with it.
extern const QEvent::Type WM_XHYPERLINK_CLICKED;

class CHyperLinkClickedEvent : public QEvent {
public:
    explicit CHyperLinkClickedEvent(int controlId) : QEvent(WM_XHYPERLINK_CLICKED), m_controlId(controlId) {}
    int ControlId() const { return m_controlId; }

private:
    int m_controlId;
};

// Opens the address on the desktop; above 32 means success. An empty
// address opens nothing and counts as success.
int OpenUrl(const QString& address, bool newWindow);

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    enum UnderlineMode { kUnderlineHover = -1, kUnderlineNever = 0, kUnderlineAlways = 1 };

    explicit CHyperLink(QWidget* parent = nullptr);
    ~CHyperLink() override;

    // Binds the control to its template text and place: an empty address is
    // taken from the text, an empty text shows the address.
    void PreSubclassWindow();

    void SetUrl(const QString& address);
    QString GetUrl() const { return m_url; }
    void MarkVisited(bool visited);
    bool IsVisited() const { return m_visited; }
    bool IsHovering() const { return m_hover; }
    void SetUnderlineMode(int mode);
    void SetLinkText(const QString& text);
    void FitToText();

    void SetColors(const QColor& link, const QColor& visited, const QColor& hover);
    void SetBackgroundColor(const QColor& color);  // invalid colour: the button face
    void SetFitToText(bool on) { m_fitToText = on; }
    void SetOpenOnClick(bool on) { m_openOnClick = on; }
    void SetNotifyParent(bool on) { m_notifyParent = on; }
    void SetToolTipOn(bool on) { m_toolTipOn = on; }
    void SetNewWindow(bool on) { m_newWindow = on; }

    // The hover timer's tick: hovering ends once the cursor is outside.
    void OnTimer();
    void OnClicked();

signals:
    void Clicked(int controlId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LoadHandCursor();
    void SendClickNotice();
    QColor CurrentTextColor() const;

    QColor m_linkColor{0, 0, 238};
    QColor m_visitedColor{85, 26, 139};
    QColor m_hoverColor{255, 0, 0};
    QColor m_backgroundColor{255, 255, 255};
    bool m_hover = false;
    bool m_visited = false;
    int m_underlineMode = kUnderlineHover;
    bool m_fitToText = true;
    QString m_url;
    QFont m_underlinedFont;
    QFont m_normalFont;
    bool m_cursorSet = false;
    QTimer m_hoverTimer;
    bool m_openOnClick = true;
    bool m_notifyParent = false;
    bool m_toolTipOn = true;
    bool m_newWindow = false;
    bool m_pressedInside = false;
};

// A push button that paints its own face: background, border, an image (an
// icon, or a bitmap with transparency) and its caption, with a hover state in
// flat style, an optional check mode, drop-down menu, web address and sounds.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QString>

class QMenu;

class CImageButton : public QPushButton {
    Q_OBJECT
public:
    // Rest icon choices besides a second image.
    enum RestIcon { kRestNone = 0, kRestGray = -2, kRestDimmed = -3 };

    explicit CImageButton(QWidget* parent = nullptr);
    ~CImageButton() override;

    // Takes over the template button's type bits: a check-box type switches on
    // check mode; type 1 makes the dialog's default button.
    void PreSubclassWindow(int buttonType);

    // Icons come from the program's icon resources by id; width and height 0
    // mean the resource's own size. rest: 0 none, -2 grey or -3 dimmed copy of
    // the active icon, else another resource id. 0 done, 1 an icon unusable.
    int SetIcon(int activeId, int restId);
    int SetIconFromResource(int activeId, int activeWidth, int activeHeight, int restId, int restWidth,
                            int restHeight);
    // For worker threads: SetIcon, run on the GUI thread; dropped when the
    // button is gone by then.
    void PostIcon(int activeId, int restId);
    int SetIconHandles(const QImage& active, const QImage& rest);
    int SetIconHandles(const QImage& active, RestIcon rest);
    // Bitmaps whose alpha is their mask, drawn in place of icons.
    int SetBitmaps(const QPixmap& active, const QPixmap& rest);
    void ReleaseImages();

    int SetImageAlignment(int alignment, bool redraw);  // 0..3, else 4
    int SetPressOffset(int style, bool redraw);        // 0: (1, 1), 1: (0, 2), else 6
    int SetCheck(int check, bool redraw);
    bool GetCheck() const { return m_checkState; }
    // The check message: 1 (checked) and 2 (indeterminate) check, any other
    // value unchecks.
    int OnSetCheck(int state);
    int ResetColors(bool redraw);
    int SetUrl(const QString& address);  // at most 259 bytes kept

    void SetFlat(bool flat) { m_flat = flat; update(); }
    void SetFlatBorder(bool on) { m_flatBorder = on; }
    bool FlatBorder() const { return m_flatBorder; }
    void SetFocusRectWhenFlat(bool on) { m_focusRectWhenFlat = on; }
    void SetDisabledBitmapStyle(bool on) { m_disabledBitmapStyle = on; }
    void SetParentBackground(bool on);
    void SetTrackWhenInactive(bool on) { m_trackWhenInactive = on; }
    void SetCheckMode(bool on) { m_checkMode = on; }
    bool CheckMode() const { return m_checkMode; }
    // The menu is owned from here on; a chosen action's data() is the command.
    void SetMenu(QMenu* menu);
    void SetButtonCursor(const QCursor& cursor) { setCursor(cursor); }
    void SetToolTipText(const QString& text) { setToolTip(text); }
    void SetHoverSound(const QString& name) { m_hoverSound = name; }
    void SetClickSound(const QString& name) { m_clickSound = name; }

    bool IsHovering() const { return m_hover; }
    bool IsDefaultButton() const { return isDefault(); }
    QImage ActiveImage() const { return m_icons[0]; }
    QImage RestImage() const { return m_icons[1]; }

    // Placement of an image of the given size in the item rectangle; the
    // caption rectangle is adjusted to leave room for it.
    QRect ComputeImageRect(bool hasCaption, const QRect& item, QRect& caption, bool pressed, QSize image) const;

    static QImage MakeGrayIcon(const QImage& source);
    static QImage MakeDimmedIcon(const QImage& source);
    static QRgb ScaleColor(QRgb color, double factor);

signals:
    // A command chosen from the drop-down menu, and the menu about to open.
    void MenuCommand(int command);
    void MenuAboutToOpen(QMenu* menu);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    virtual void DrawBackground(QPainter& p, QRect& rect);
    virtual void DrawBorder(QPainter& p, QRect& rect);
    virtual void DrawIcon(QPainter& p, bool hasCaption, const QRect& item, QRect& caption, bool pressed,
                          bool disabled);
    virtual void DrawBitmap(QPainter& p, bool hasCaption, const QRect& item, QRect& caption, bool pressed,
                            bool disabled);
    virtual void DrawCaption(QPainter& p, const QString& caption, const QRect& item, QRect& captionRect,
                             bool pressed, bool disabled);

    // State of the paint in progress.
    bool m_pressed = false;
    bool m_focused = false;
    bool m_disabled = false;
    bool m_hover = false;

private:
    enum ColorPair { kActive = 0, kRest = 1, kFocus = 2 };
    void OnClicked();
    void OnMouseAt(const QPoint& pos, Qt::MouseButtons buttons);
    void ClearHover();
    void MoveFocusOnDisable();
    void PaintParentBackground(QPainter& p);
    ColorPair CurrentPair() const;
    bool ChooseActiveImage() const;

    bool m_disabledBitmapStyle = true;
    QPoint m_imageMargin{3, 3};
    QPoint m_pressedOffset{1, 1};
    bool m_flat = true;
    bool m_parentBackground = false;
    bool m_checkMode = false;
    int m_alignment = 0;
    bool m_flatBorder = true;
    bool m_focusRectWhenFlat = false;
    QColor m_background[3];
    QColor m_text[3];
    bool m_menuOpen = false;
    QMenu* m_menu = nullptr;
    QPixmap m_backgroundCache;
    bool m_trackWhenInactive = true;
    bool m_checkState = false;
    int m_templateType = 31;
    QString m_url;
    QImage m_icons[2];     // active (hover or pressed), rest
    QPixmap m_bitmaps[2];  // likewise
    QString m_hoverSound;
    QString m_clickSound;
};

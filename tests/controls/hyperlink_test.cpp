/*
 * Drives a hyperlink control with synthetic mouse events and direct calls, then checks its
 * rendered pixels, its state and what it asked of the desktop. LinkOnPage builds a link on a page
 * that records click notices, and Hooks replaces the desktop opener and the beeper, so a click is
 * recorded instead of opening anything. Tests that click create Hooks before the link. Hovering
 * starts with a mouse move and ends at a timer tick, which the tests call by hand.
 */
#include "controls/hyperlink.h"

#include "platform/gui/desktop.h"
#include "platform/gui/dialog_template.h"
#include "tests/controls/pixels.h"
#include "platform/gui/user_feedback.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QColor kLink(0, 0, 238);
const QColor kVisited(85, 26, 139);
const QColor kHover(255, 0, 0);

// Records desktop opens and beeps, answering opens as told.
struct Hooks {
    QStringList opened;
    std::vector<platform::BeepKind> beeps;
    // Read at each open, so a test can switch between success and failure while the hooks are in
    // place.
    bool openSucceeds = true;
    platform::DesktopOpenHook oldOpen;
    platform::BeepHook oldBeep;
    Hooks()
    {
        // Setting a hook hands back the previous one, which the destructor puts back. Both lambdas
        // capture this, so the object must stay where it is and outlive the clicks it records.
        oldOpen = platform::SetDesktopOpenHook([this](const QString& t) {
            opened << t;
            return openSucceeds;
        });
        oldBeep = platform::SetBeepHook([this](platform::BeepKind k) { beeps.push_back(k); });
    }
    ~Hooks()
    {
        platform::SetDesktopOpenHook(oldOpen);
        platform::SetBeepHook(oldBeep);
    }
};

// Catches the click notice at the parent.
class NoticeCatcher : public QWidget {
public:
    std::vector<int> ids;
    bool event(QEvent* e) override
    {
        // The cast relies on this type check. Returning true ends the handling here, and other
        // events go to QWidget so that the page still behaves as one.
        if (e->type() == WM_XHYPERLINK_CLICKED) {
            ids.push_back(static_cast<CHyperLinkClickedEvent*>(e)->ControlId());
            return true;
        }
        return QWidget::event(e);
    }
};

struct LinkOnPage {
    NoticeCatcher page;
    CHyperLink* link = new CHyperLink(&page);
    explicit LinkOnPage(const QString& text = "www.example.org", const QString& url = "https://www.example.org/")
    {
        page.resize(400, 200);
        page.move(0, 0);
        platform::SetControlId(link, 1025);
        link->setText(text);
        link->setGeometry(20, 20, 300, 30);
        if (!url.isEmpty())
            link->SetUrl(url);
        // Comes last so that it finds the id, text, geometry and address already set. An empty url
        // skips SetUrl, so the link has no address but what it takes from its text.
        link->PreSubclassWindow();
        page.show();
    }
    void MoveOver()
    {
        const QPoint p(3, 3);
        // Both steps are needed: the sent event starts the hover at once, and the real cursor
        // position is what a later OnTimer goes by to keep or end it.
        QCursor::setPos(link->mapToGlobal(p));
        QMouseEvent e(QEvent::MouseMove, p, link->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &e);
    }
    // The point (390, 190) lies outside the link, which was placed within x 20 to 319 and y 20 to
    // 49. No event is sent here; the hover ends at the next tick.
    void MoveAway() { QCursor::setPos(page.mapToGlobal(QPoint(390, 190))); }
};

TEST(HyperLink, ColoursAndUnderlineFollowTheMouse)
{
    LinkOnPage l;
    QImage rest = Render(*l.link);
    EXPECT_GT(CountColor(rest, kLink), 0);
    EXPECT_EQ(CountColor(rest, kHover), 0);
    EXPECT_EQ(QColor(rest.pixel(0, 0)), QColor(Qt::white));
    // An underline is one unbroken run nearly as wide as the text, whereas letters give short
    // runs. For a text 120 pixels wide, a longest run under 60 means no underline and one over 96
    // means underlined.
    const int textWidth = QFontMetrics(l.link->font()).horizontalAdvance(l.link->text());
    EXPECT_LT(LongestRun(rest, kLink), textWidth / 2) << "no underline at rest";

    l.MoveOver();
    ASSERT_TRUE(l.link->IsHovering());
    QImage hover = Render(*l.link);
    EXPECT_EQ(CountColor(hover, kLink), 0);
    EXPECT_GT(LongestRun(hover, kHover), textWidth * 8 / 10) << "underlined while hovering";

    // A tick with the cursor still over the link changes nothing.
    l.link->OnTimer();
    EXPECT_TRUE(l.link->IsHovering());

    l.MoveAway();
    l.link->OnTimer();
    EXPECT_FALSE(l.link->IsHovering());
    QImage after = Render(*l.link);
    EXPECT_EQ(CountColor(after, kHover), 0);
    EXPECT_LT(LongestRun(after, kLink), textWidth / 2) << "underline gone one tick after leaving";
}

TEST(HyperLink, UnderlineModesAlwaysAndNever)
{
    LinkOnPage l;
    const int textWidth = QFontMetrics(l.link->font()).horizontalAdvance(l.link->text());
    l.link->SetUnderlineMode(CHyperLink::kUnderlineAlways);
    EXPECT_GT(LongestRun(Render(*l.link), kLink), textWidth * 8 / 10);
    l.MoveOver();
    l.MoveAway();
    l.link->OnTimer();
    EXPECT_GT(LongestRun(Render(*l.link), kLink), textWidth * 8 / 10) << "mode 1 keeps the underline";

    l.link->SetUnderlineMode(CHyperLink::kUnderlineNever);
    l.MoveOver();
    EXPECT_LT(LongestRun(Render(*l.link), kHover), textWidth / 2);
}

TEST(HyperLink, SuccessfulOpenShowsTheVisitedColourAtOnce)
{
    Hooks hooks;
    LinkOnPage l;
    l.MoveOver();
    l.link->OnClicked();
    EXPECT_EQ(hooks.opened, QStringList({"https://www.example.org/"}));
    EXPECT_TRUE(l.link->IsVisited());
    EXPECT_TRUE(hooks.beeps.empty());
    const QImage image = Render(*l.link);
    EXPECT_GT(CountColor(image, kVisited), 0) << "although the mouse is still over it";
    EXPECT_EQ(CountColor(image, kHover), 0);
    l.MoveOver();
    EXPECT_GT(CountColor(Render(*l.link), kHover), 0) << "the next move shows the hover colour again";
}

TEST(HyperLink, FailedOpenBeepsAndKeepsTheColour)
{
    Hooks hooks;
    hooks.openSucceeds = false;
    LinkOnPage l;
    l.link->OnClicked();
    ASSERT_EQ(hooks.beeps.size(), 1u);
    EXPECT_EQ(hooks.beeps[0], platform::BeepKind::Warning);
    EXPECT_FALSE(l.link->IsVisited());
    EXPECT_GT(CountColor(Render(*l.link), kLink), 0);

    // Once visited, a later failure does not take it back.
    hooks.openSucceeds = true;
    // This success adds no beep and the failure after it adds one, so with the first failure the
    // count ends at 2.
    l.link->OnClicked();
    hooks.openSucceeds = false;
    l.link->OnClicked();
    EXPECT_TRUE(l.link->IsVisited());
    EXPECT_GT(CountColor(Render(*l.link), kVisited), 0);
    EXPECT_EQ(hooks.beeps.size(), 2u);
}

TEST(HyperLink, EmptyAddressOpensNothingAndCountsAsSuccess)
{
    Hooks hooks;
    // Results above 32 mean success, as with the Windows ShellExecute call.
    EXPECT_GT(OpenUrl("", false), 32);
    LinkOnPage l("", "");
    l.link->OnClicked();
    EXPECT_TRUE(hooks.opened.isEmpty());
    EXPECT_TRUE(hooks.beeps.empty());
    EXPECT_TRUE(l.link->IsVisited());
}

TEST(HyperLink, MouseClickOpensAndNoticeGoesToTheParentOnlyWhenAskedFor)
{
    Hooks hooks;
    LinkOnPage l;
    const QPoint p(3, 3);
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, p, l.link->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, l.link->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(l.link, &press);
        QApplication::sendEvent(l.link, &release);
    };
    click();
    EXPECT_EQ(hooks.opened.size(), 1);
    EXPECT_TRUE(l.page.ids.empty());

    l.link->SetNotifyParent(true);
    l.link->SetOpenOnClick(false);
    click();
    EXPECT_EQ(hooks.opened.size(), 1) << "not opened, yet counted as success";
    EXPECT_TRUE(hooks.beeps.empty());
    EXPECT_EQ(l.page.ids, std::vector<int>{1025});
}

TEST(HyperLink, TemplateTextAndAddressFillEachOther)
{
    LinkOnPage empty("", "mailto:support@example.org");
    EXPECT_EQ(empty.link->text(), "mailto:support@example.org");
    // No address is set, so the link takes it from the text, and the tool tip shows it too.
    LinkOnPage noUrl("https://host/page", "");
    EXPECT_EQ(noUrl.link->GetUrl(), "https://host/page");
    EXPECT_EQ(noUrl.link->toolTip(), "https://host/page");
    EXPECT_EQ(noUrl.link->cursor().shape(), Qt::PointingHandCursor);
}

TEST(HyperLink, FitsToItsTextKeepingTheAnchoredEdge)
{
    struct Case {
        Qt::Alignment alignment;
        const char* name;
    } cases[] = {{Qt::AlignLeft | Qt::AlignTop, "left"},
                 {Qt::AlignRight | Qt::AlignTop, "right"},
                 {Qt::AlignHCenter | Qt::AlignTop, "centre"},
                 {Qt::AlignLeft | Qt::AlignVCenter, "vertical centre"}};
    for (const Case& c : cases) {
        QWidget page;
        auto* link = new CHyperLink(&page);
        link->setAlignment(c.alignment);
        link->setGeometry(100, 100, 300, 41);
        link->setText("x");
        link->PreSubclassWindow();
        // Read after PreSubclassWindow, so the comparison is between two states of a set-up link,
        // and only the text change lies between them.
        const QRect before = link->geometry();
        link->SetLinkText("a much longer link text");
        const QRect after = link->geometry();
        const int width = QFontMetrics(link->font()).horizontalAdvance(link->text());
        EXPECT_NEAR(after.width(), width, 2) << c.name;
        // The alignment names the edge that stays put while the width changes. Centres get a
        // tolerance of 1 because QRect::center() rounds to whole pixels.
        if (c.alignment & Qt::AlignRight)
            EXPECT_EQ(after.right(), before.right()) << c.name;
        else if (c.alignment & Qt::AlignHCenter)
            EXPECT_NEAR(after.center().x(), before.center().x(), 1) << c.name;
        else
            EXPECT_EQ(after.left(), before.left()) << c.name;
        if (c.alignment & Qt::AlignVCenter)
            EXPECT_NEAR(after.center().y(), before.center().y(), 1) << c.name;
        else
            EXPECT_EQ(after.top(), before.top()) << c.name;
    }
}

}  // namespace

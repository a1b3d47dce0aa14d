// The options page offscreen: its lists, the settings cycle (load at creation
// and each show, save at each hide and at the end) with missing and
// out-of-range stored values, the log folder, and the stored priority on the
// worker of a file-list run.
#include "app/core/app_state.h"
#include "app/core/settings_file.h"
#include "app/gui/file_list_page.h"
#include "app/gui/options_page.h"
#include "platform/core/thread_priority.h"
#include "tests/app/gui/file_list_page_support.h"
#include "tests/app/job_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>

#include <atomic>
#include <climits>
#include <gtest/gtest.h>

namespace {

using jobtest::NewFolder;

// The page reads its settings when it is created, so the fixture does not build one up front.
// Tests first write the keys they need and then call Page(), which creates the page on first use.
// The file path lives in the global theApp, shared by the page and the helpers below.
class OptionsPageTest : public ::testing::Test {
protected:
    std::string root = NewFolder("options");
    std::unique_ptr<COptionsPage> page;

    // This must run before any page exists, because the page loads from and saves to this path.
    void SetUp() override { theApp.m_szSettingsPath = root + "Settings.ini"; }
    // A page destroyed while shown still saves, so it has to go while the path still names this
    // test's file.
    void TearDown() override { page.reset(); }

    CSettingsFile Settings() const { return CSettingsFile(theApp.m_szSettingsPath); }
    COptionsPage& Page()
    {
        if (!page)
            page = std::make_unique<COptionsPage>();
        return *page;
    }
    // A list with no selection gives an empty text, which is how the tests recognise index -1.
    QString Shown(int list) { return Page().List(list)->currentText(); }
    int Index(int list) { return Page().List(list)->currentIndex(); }
    // The fallback "(none)" tells a key that was never written from a stored "0" or an empty text.
    std::string Stored(const char* key) const { return Settings().GetText(key, "(none)"); }
    // One full settings cycle: the show loads and the hide saves. The show is needed because Qt
    // sends no hide event to a widget that was never visible.
    void ShowAndHide()
    {
        Page().show();
        Page().hide();
    }
};

TEST_F(OptionsPageTest, ListsHoldTheirTextsInStoredOrder)
{
    // The settings file stores the position in the list, not the text, so the order is part of the
    // file format: a stored after=5 means "Exit Program". Moving an entry would change what
    // existing files mean. The texts are compared literally, "Idel" included.
    const struct {
        int id;
        QStringList items;
    } lists[] = {
        {COptionsPage::kAfterList,
         {"Do Nothing", "Shut Down", "Stand By", "Restart", "Log Off", "Exit Program", "Open Output"}},
        {COptionsPage::kPriorityList, {"Idel", "Below Normal", "Normal", "Above Normal", "High"}},
        {COptionsPage::kExistsList, {"Ask always", "Overwrite", "Create new file"}},
    };
    for (const auto& list : lists) {
        QStringList items;
        for (int k = 0; k < Page().List(list.id)->count(); ++k)
            items << Page().List(list.id)->itemText(k);
        EXPECT_EQ(items, list.items) << list.id;
    }
}

TEST_F(OptionsPageTest, WithoutKeysShowsTheDefaultsAndLeavingWritesThem)
{
    // With no folder stored, the log folder falls back to the one that holds the settings file.
    const std::string folder = EffectiveLogFolder("", theApp.m_szSettingsPath);
    EXPECT_EQ(folder, root);
    EXPECT_EQ(Shown(COptionsPage::kAfterList), "Do Nothing");
    EXPECT_EQ(Shown(COptionsPage::kExistsList), "Create new file");
    EXPECT_EQ(Shown(COptionsPage::kPriorityList), "Normal");
    EXPECT_FALSE(Page().RecordLogBox()->isChecked());
    EXPECT_EQ(Page().LogFolderEdit()->text().toStdString(), folder);
    EXPECT_FALSE(Page().LogFolderEdit()->isEnabled());
    // The edit is read-only as well as disabled: the check box governs enabling, while the text
    // changes only through the Browse button or a load.
    EXPECT_TRUE(Page().LogFolderEdit()->isReadOnly());
    EXPECT_FALSE(platform::FindControl(&Page(), COptionsPage::kBrowseLog)->isEnabled());

    ShowAndHide();
    // Leaving writes all five keys even though nothing was touched. The fallback folder is written
    // out in full, so logpath is no longer empty afterwards.
    EXPECT_EQ(Stored("after"), "0");
    EXPECT_EQ(Stored("exists"), "2");
    EXPECT_EQ(Stored("priority"), "2");
    EXPECT_EQ(Stored("log"), "0");
    EXPECT_EQ(Stored("logpath"), folder);
}

TEST_F(OptionsPageTest, StoredValuesRoundTripAndOutOfRangeOnesSelectNothing)
{
    // Out-of-range values are not clamped. The first list has indexes 0 to 6, so a stored 7
    // selects nothing, shows an empty text and is saved back as -1. The log value counts as on
    // only when it is exactly 1; 2, 7 and -1 all leave the box unchecked and are saved as 0.
    const struct {
        const char* name;
        int after, exists, priority, log;
        const char *afterText, *existsText, *priorityText;
        bool checked;
        int savedAfter, savedExists, savedPriority, savedLog;
    } cases[] = {
        {"every first", 0, 0, 0, 0, "Do Nothing", "Ask always", "Idel", false, 0, 0, 0, 0},
        {"every last", 6, 2, 4, 1, "Open Output", "Create new file", "High", true, 6, 2, 4, 1},
        {"middle", 5, 1, 3, 1, "Exit Program", "Overwrite", "Above Normal", true, 5, 1, 3, 1},
        {"one past the end", 7, 3, 5, 2, "", "", "", false, -1, -1, -1, 0},
        {"negative", -1, -2, -3, -1, "", "", "", false, -1, -1, -1, 0},
        {"far out", 1000, 99, 12345, 7, "", "", "", false, -1, -1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old page goes before the new values are written, so nothing it saves can overwrite
        // them, and the next Page() call loads them at creation.
        page.reset();
        CSettingsFile settings = Settings();
        settings.WriteInt("after", c.after);
        settings.WriteInt("exists", c.exists);
        settings.WriteInt("priority", c.priority);
        settings.WriteInt("log", c.log);
        settings.WriteText("logpath", "/var/log/tess");
        // These checks come before the first show, so they cover the load at creation alone.
        EXPECT_EQ(Shown(COptionsPage::kAfterList), c.afterText);
        EXPECT_EQ(Shown(COptionsPage::kExistsList), c.existsText);
        EXPECT_EQ(Shown(COptionsPage::kPriorityList), c.priorityText);
        EXPECT_EQ(Page().RecordLogBox()->isChecked(), c.checked);
        EXPECT_EQ(Page().LogFolderEdit()->isEnabled(), c.log == 1);
        EXPECT_EQ(Page().LogFolderEdit()->text(), "/var/log/tess");
        ShowAndHide();
        // The fallback 100 matches no expected result, so a missing key cannot pass for a saved
        // -1.
        EXPECT_EQ(Settings().GetInt("after", 100), c.savedAfter);
        EXPECT_EQ(Settings().GetInt("exists", 100), c.savedExists);
        EXPECT_EQ(Settings().GetInt("priority", 100), c.savedPriority);
        EXPECT_EQ(Settings().GetInt("log", 100), c.savedLog);
        EXPECT_EQ(Stored("logpath"), "/var/log/tess");
    }
}

TEST_F(OptionsPageTest, ChoicesReachTheFileOnHideAndAtTheEnd)
{
    Page().show();
    Page().List(COptionsPage::kAfterList)->setCurrentIndex(5);
    Page().List(COptionsPage::kPriorityList)->setCurrentIndex(0);
    // Changing a selection writes nothing by itself; the file still lacks the key until the page
    // hides.
    EXPECT_EQ(Stored("after"), "(none)");
    Page().hide();
    EXPECT_EQ(Stored("after"), "5");
    EXPECT_EQ(Stored("priority"), "0");

    // A page that goes while shown still saves.
    Page().show();
    Page().List(COptionsPage::kExistsList)->setCurrentIndex(1);
    page.reset();
    EXPECT_EQ(Stored("exists"), "1");
}

TEST_F(OptionsPageTest, EveryShowReadsTheFileAgain)
{
    Page().show();
    Page().hide();
    CSettingsFile settings = Settings();
    settings.WriteInt("after", 3);
    // An empty logpath is treated like a missing one, so the reload shows the settings file's
    // folder.
    settings.WriteText("logpath", "");
    Page().show();
    EXPECT_EQ(Shown(COptionsPage::kAfterList), "Restart");
    EXPECT_EQ(Page().LogFolderEdit()->text().toStdString(), root);
}

// The events that a minimized window and its restore deliver to the page.
struct TaskBarPage : COptionsPage {
    // Qt marks events from the window system as spontaneous, while show() and hide() send unmarked
    // ones. The helper sets that mark and calls the protected handlers directly. Pass only show or
    // hide events: whatever is not a hide is cast to QShowEvent.
    void Spontaneous(QEvent* event)
    {
        QSpontaneKeyEvent::setSpontaneous(event);
        if (event->type() == QEvent::Hide)
            hideEvent(static_cast<QHideEvent*>(event));
        else
            showEvent(static_cast<QShowEvent*>(event));
    }
};

TEST_F(OptionsPageTest, TheWindowGoingToTheTaskBarAndBackIsNoShowingOfThePage)
{
    TaskBarPage taskBar;
    taskBar.show();
    taskBar.List(COptionsPage::kAfterList)->setCurrentIndex(2);
    QHideEvent hide;
    taskBar.Spontaneous(&hide);
    EXPECT_EQ(Stored("after"), "(none)");

    // A reload would now show "Log Off" (4). The list must keep "Stand By" (2), the choice not yet
    // saved, or restoring the window would lose it.
    Settings().WriteInt("after", 4);
    QShowEvent show;
    taskBar.Spontaneous(&show);
    EXPECT_EQ(taskBar.List(COptionsPage::kAfterList)->currentText(), "Stand By");
}

TEST_F(OptionsPageTest, RecordLogSwitchesTheFolderControlsAndSurvivesLeaving)
{
    Page().show();
    // Both pointers stay valid through the test, since hiding and showing keep the same page
    // object.
    QWidget* edit = Page().LogFolderEdit();
    QWidget* browse = platform::FindControl(&Page(), COptionsPage::kBrowseLog);
    Page().RecordLogBox()->click();
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(browse->isEnabled());
    Page().hide();
    EXPECT_EQ(Stored("log"), "1");
    Page().show();
    EXPECT_TRUE(Page().RecordLogBox()->isChecked());
    EXPECT_TRUE(edit->isEnabled());

    Page().RecordLogBox()->click();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(browse->isEnabled());
    Page().hide();
    Page().show();
    EXPECT_FALSE(Page().RecordLogBox()->isChecked());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(Stored("log"), "0");

    // A value changed in the file while the page was hidden.
    Page().hide();
    // Here the box changes through a load and not a click, and the folder controls must follow it
    // all the same.
    Settings().WriteInt("log", 1);
    Page().show();
    EXPECT_TRUE(edit->isEnabled());
    Page().hide();
    Settings().WriteInt("log", 0);
    Page().show();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(browse->isEnabled());
}

TEST_F(OptionsPageTest, TheChosenLogFolderIsStoredAsChosenAndCancelKeepsTheOld)
{
    // The answers are used in order, the empty one standing for a cancelled dialog. There must be
    // one per Browse click, as takeFirst needs a non-empty list.
    QStringList answers = {"/srv/tess logs", ""};
    QString askedTitle;
    // The chooser refers to locals of this test while the page lives until TearDown, so Browse
    // must not be clicked after the body ends.
    Page().SetFolderChooser([&](QWidget*, const QString& title) {
        askedTitle = title;
        return answers.takeFirst();
    });
    Page().show();
    // Browse is disabled until logging is on, and click() on a disabled button does nothing.
    Page().RecordLogBox()->click();
    auto* browse = static_cast<QPushButton*>(platform::FindControl(&Page(), COptionsPage::kBrowseLog));
    browse->click();
    EXPECT_EQ(askedTitle, "Select Log Folder");
    EXPECT_EQ(Page().LogFolderEdit()->text(), "/srv/tess logs");
    browse->click();
    EXPECT_EQ(Page().LogFolderEdit()->text(), "/srv/tess logs");
    Page().hide();
    EXPECT_EQ(Stored("logpath"), "/srv/tess logs");
}

// The whole road of the priority: chosen on the options page, stored, and
// taken by the worker of the file list's next run.
struct NiceRecordingEngine : jobtest::FakeEngine {
    // Not owned; the target must outlive the engine. It is atomic because the engine writes it on
    // a worker thread while the test reads it on its own.
    std::atomic<int>* seen;
    explicit NiceRecordingEngine(std::atomic<int>* s) : seen(s) {}
    int Open(const char* path, const char* owner, const char* user) override
    {
        *seen = platform::CurrentThreadNiceValue();
        return FakeEngine::Open(path, owner, user);
    }
};

// In this fixture page is the file list page; the options page is a local of the test.
class PriorityRoadTest : public listpagetest::PageFixture {};

TEST_F(PriorityRoadTest, TheFileListWorkerRunsAtThePriorityChosenOnTheOptionsPage)
{
    listpagetest::BusyRecorder busy;
    const int base = platform::CurrentThreadNiceValue();
    // INT_MIN lies outside the nice range of -20 to 19, so an engine that was never opened cannot
    // look like a result.
    std::atomic<int> seen{INT_MIN};
    page->SetEngineFactory([&seen] { return std::make_unique<NiceRecordingEngine>(&seen); });
    {
        // The options page is destroyed before the run starts, so the worker cannot take the
        // priority from its widgets.
        COptionsPage options;
        options.show();
        options.List(COptionsPage::kPriorityList)->setCurrentIndex(0);  // "Idel"
        options.hide();
    }
    ShowPage();
    AddAndWait({listpagetest::Fixture("text.pdf")});
    ASSERT_EQ(Rows(), 1);
    QSignalSpy finished(page.get(), &CFileListPage::RunFinished);
    page->OnConvert();
    ASSERT_TRUE(finished.wait(30000));
    // Index 0 becomes nice 19, the lowest priority. The check after it shows that only the worker
    // was lowered, not the thread of the interface.
    EXPECT_EQ(seen.load(), 19);
    EXPECT_EQ(platform::CurrentThreadNiceValue(), base);
}

}  // namespace

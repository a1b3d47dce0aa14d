// The monitor page offscreen: its settings cycle, the folder checks, Start
// and Stop around a run on its worker, autorun, the autostart entry and the
// Browse and Settings buttons.
#include "app/core/after_action.h"
#include "app/core/app_state.h"
#include "app/core/settings_file.h"
#include "app/core/supervised_engine.h"
#include "app/gui/monitor_page.h"
#include "controls/image_button.h"
#include "platform/core/autostart.h"
#include "platform/core/paths.h"
#include "platform/gui/busy_event.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/user_feedback.h"
#include "tests/app/job_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using namespace jobtest;

// Stands in for the main window: records the busy states it is sent.
class BusyRecorder : public QObject {
public:
    // In order of arrival: 1 when a run starts, 0 when it ends or is refused, so a full run leaves
    // {1, 0}.
    std::vector<int> states;
    // Busy events are recorded and count as handled; other events keep QObject's treatment.
    bool event(QEvent* e) override
    {
        if (e->type() == platform::BusyEvent::EventType()) {
            states.push_back(static_cast<platform::BusyEvent*>(e)->state());
            return true;
        }
        return QObject::event(e);
    }
};

// A short real pause, so that a run in interval mode keeps going briefly.
struct ShortSleeper : ISleeper {
    // Atomic because the worker counts while the test's thread may read.
    std::atomic<int> pauses{0};
    void Sleep(int) override
    {
        ++pauses;
        QThread::msleep(5);
    }
};

// Leaves its calls behind when it goes.
struct KeptEngine : FakeEngine {
    // A reference, so the engine kept must outlive this one; the fixture's lastEngine does.
    FakeEngine& keep;
    explicit KeptEngine(FakeEngine& k) : keep(k) {}
    // The calls are copied only as the engine is destroyed, so nothing can be read from the kept
    // one while a run is still going.
    ~KeptEngine() override { keep.calls = calls; }
};

class MonitorPageTest : public ::testing::Test {
protected:
    std::string root = NewFolder("page");
    std::string in = root + "in/";
    std::string out = root + "out/";
    BusyRecorder busy;
    std::vector<std::string> messages;
    std::vector<std::string> opened;
    // The calls of the last engine made, kept when the page frees it at the
    // end of the run; read once the run has ended.
    FakeEngine lastEngine;
    // Null until the factory has been called, so a check against null proves that a run asked for
    // an engine. It points to the kept record and stays valid after the page has freed its own
    // engine.
    FakeEngine* engine = nullptr;
    // These live in the fixture and so outlast the page, which is a local of each test and hands
    // them to its worker.
    ShortSleeper sleeper;
    FixedClock clock;

    void SetUp() override
    {
        theApp.m_szSettingsPath = root + "Settings.ini";
        theApp.m_nOutputTypeCode = kOutputTypeTif;
        platform::SetMainWindow(&busy);
        platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& r) {
            messages.push_back(r.text.toStdString());
            return QMessageBox::Ok;
        });
        // Records the folder instead of opening it on the desktop.
        SetOpenOutputHook([this](const std::string& folder) { opened.push_back(folder); });
    }
    // The hooks and the main window pointer refer to this fixture, so they are taken back before
    // it goes.
    void TearDown() override
    {
        platform::SetMainWindow(nullptr);
        platform::SetMessageBoxHook({});
        // A hook that does nothing rather than an empty one, so a later test still opens no
        // folder.
        SetOpenOutputHook([](const std::string&) {});
        // Done after every test, so that one which stopped halfway leaves no entry to start the
        // program at login.
        platform::RemoveAutostartEntry();
    }

    CSettingsFile Settings() { return CSettingsFile(theApp.m_szSettingsPath); }

    // A page whose runs use fake engines and quick pauses.
    std::unique_ptr<CMonitorPage> MakePage()
    {
        auto page = std::make_unique<CMonitorPage>();
        page->SetEngineFactory([this] {
            engine = &lastEngine;
            return std::make_unique<KeptEngine>(lastEngine);
        });
        page->SetRunServices(&sleeper, &clock);
        return page;
    }

    void WriteFolders(const std::string& input, const std::string& output)
    {
        Settings().WriteText("input", input);
        Settings().WriteText("doutput", output);
    }

    static QCheckBox* Check(CMonitorPage& page, int id) { return qobject_cast<QCheckBox*>(platform::FindControl(&page, id)); }
    static QLineEdit* Edit(CMonitorPage& page, int id) { return qobject_cast<QLineEdit*>(platform::FindControl(&page, id)); }
    static QWidget* Control(CMonitorPage& page, int id) { return platform::FindControl(&page, id); }
    static QString Caption(CMonitorPage& page) { return qobject_cast<QAbstractButton*>(Control(page, CMonitorPage::kStart))->text(); }
    static QString Status(CMonitorPage& page) { return qobject_cast<QLabel*>(Control(page, CMonitorPage::kStatus))->text(); }
    // click() does nothing on a disabled button, so a test that clicks here also relies on the
    // control being enabled.
    static void Click(CMonitorPage& page, int id) { qobject_cast<QAbstractButton*>(Control(page, id))->click(); }

    // Handles events while it waits, which lets the worker's end reach the page. False means the
    // run was still going after 5 seconds.
    static bool WaitIdle(CMonitorPage& page)
    {
        return QTest::qWaitFor([&] { return !page.IsRunning(); }, 5000);
    }
};

TEST_F(MonitorPageTest, APageNeverShownWritesNothing)
{
    // Made and destroyed without a show. Saving then would write the controls' initial values over
    // settings that were never loaded.
    MakePage().reset();
    EXPECT_FALSE(IsFile(theApp.m_szSettingsPath));
}

TEST_F(MonitorPageTest, TheFirstShowLoadsTheSettingsAndEachHideSavesThem)
{
    WriteFolders(in, out);
    Settings().WriteInt("subdir", 1);
    Settings().WriteInt("runsec", 1);
    Settings().WriteText("second", "12");
    auto page = MakePage();
    page->show();
    EXPECT_TRUE(Check(*page, CMonitorPage::kSubdir)->isChecked());
    EXPECT_TRUE(Check(*page, CMonitorPage::kRunSec)->isChecked());
    // This key was not stored, so the box shows its default.
    EXPECT_FALSE(Check(*page, CMonitorPage::kDelSuccess)->isChecked());
    EXPECT_EQ(Edit(*page, CMonitorPage::kSeconds)->text(), "12");
    EXPECT_TRUE(Edit(*page, CMonitorPage::kSeconds)->isEnabled());
    EXPECT_EQ(Edit(*page, CMonitorPage::kInputEdit)->text().toStdString(), in);
    EXPECT_TRUE(IsDir(in));  // the stored folders are created
    EXPECT_TRUE(IsDir(out));

    Check(*page, CMonitorPage::kSubdir)->setChecked(false);
    Check(*page, CMonitorPage::kDoto)->setChecked(true);
    page->hide();
    // The fallback -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Settings().GetInt("subdir", -1), 0);
    EXPECT_EQ(Settings().GetInt("doto", -1), 1);
    EXPECT_EQ(Settings().GetText("second", ""), "12");
    EXPECT_EQ(Settings().GetText("doutput", ""), out);

    // Later showings keep what the page holds; the conversion defaults are read again.
    Settings().WriteInt("subdir", 1);
    Settings().WriteInt("xdpi", 200);
    page->show();
    // The file now says 1 but the page still holds the unchecked box: only the first show loads
    // the controls, while xdpi below does follow the file.
    EXPECT_FALSE(Check(*page, CMonitorPage::kSubdir)->isChecked());
    EXPECT_EQ(page->Options().xdpi, 200);
}

TEST_F(MonitorPageTest, TheSecondsTakeThreeDigitsOnlyWithTheIntervalChecked)
{
    auto page = MakePage();
    page->show();
    QLineEdit* seconds = Edit(*page, CMonitorPage::kSeconds);
    // Nothing is stored in this test, so 5 is the default.
    EXPECT_EQ(seconds->text(), "5");
    EXPECT_FALSE(seconds->isEnabled());
    Click(*page, CMonitorPage::kRunSec);
    EXPECT_TRUE(seconds->isEnabled());
    seconds->clear();
    // The letter and the dash are dropped and the fourth and fifth digits find no room: "1a2-345"
    // leaves "123".
    QTest::keyClicks(seconds, "1a2-345");
    EXPECT_EQ(seconds->text(), "123");
    Click(*page, CMonitorPage::kRunSec);
    EXPECT_FALSE(seconds->isEnabled());
}

TEST_F(MonitorPageTest, StartRefusesMissingFoldersAndEndsTheBusyState)
{
    CPathHelper().CreateFolders(in);
    struct Case {
        std::string input, output;
        const char* message;
    } cases[] = {
        {"", out, CMonitorPage::kNoInputMessage},
        {root + "missing/", out, CMonitorPage::kNoInputMessage},
        {in, "", CMonitorPage::kNoOutputMessage},
        {in, root + "plain/out/", CMonitorPage::kNoOutputMessage},
    };
    // A plain file where the last case needs a folder, so plain/out/ cannot be created and the
    // output check must fail.
    WriteFile(root + "plain");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " | " + c.output);
        auto page = MakePage();
        page->show();
        // Set after the show, because loading the settings would overwrite the edits.
        Edit(*page, CMonitorPage::kInputEdit)->setText(QString::fromStdString(c.input));
        Edit(*page, CMonitorPage::kOutputEdit)->setText(QString::fromStdString(c.output));
        messages.clear();
        busy.states.clear();
        Click(*page, CMonitorPage::kStart);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        // A single 0 with no 1 before it. At autorun the main window is busy before the page tries
        // to start, so a refusal has to release it.
        EXPECT_EQ(busy.states, std::vector<int>{0});
        EXPECT_FALSE(page->IsRunning());
    }
}

TEST_F(MonitorPageTest, ASinglePassRunsOnTheWorkerAndEndsWithTheAction)
{
    WriteFolders(in, out);
    Settings().WriteInt("after", kAfterOpenOutput);
    auto page = MakePage();
    page->show();
    // The show above created the input folder, so the file can be written only now.
    WriteFile(in + "a.pdf");
    Click(*page, CMonitorPage::kStart);
    // Checked right after the click: the busy state is sent before Start returns, not later from
    // the worker.
    EXPECT_EQ(busy.states, std::vector<int>{1});
    EXPECT_EQ(Caption(*page), "Stop");
    EXPECT_FALSE(Control(*page, CMonitorPage::kBrowseInput)->isEnabled());
    EXPECT_FALSE(Control(*page, CMonitorPage::kSettings)->isEnabled());
    EXPECT_TRUE(Control(*page, CMonitorPage::kOpenInput)->isEnabled());
    // Start stays enabled through the run because the same button now stops it.
    EXPECT_TRUE(Control(*page, CMonitorPage::kStart)->isEnabled());

    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_EQ(busy.states, (std::vector<int>{1, 0}));
    EXPECT_EQ(Caption(*page), "Start");
    EXPECT_TRUE(Control(*page, CMonitorPage::kBrowseInput)->isEnabled());
    EXPECT_EQ(Status(*page), "");
    // The action ran once, and on the output folder.
    EXPECT_EQ(opened, std::vector<std::string>{out});
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Calls("Option 5 "), std::vector<std::string>{"Option 5 6"});
    EXPECT_TRUE(IsFile(in + "a.pdf"));  // a single pass moves nothing
}

TEST_F(MonitorPageTest, StopEndsAnIntervalRunWithoutTheAction)
{
    WriteFolders(in, out);
    Settings().WriteInt("runsec", 1);
    Settings().WriteText("second", "1");
    Settings().WriteInt("after", kAfterOpenOutput);
    auto page = MakePage();
    page->show();
    Click(*page, CMonitorPage::kStart);
    // This status means that a pass has looked through the folder and found nothing to convert, so
    // the stop below hits a run that is truly under way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Status(*page) == "Current: Please add more supported files to the folder!"; }, 5000));
    // Locked during the run even though the interval is checked; it comes back at the end.
    EXPECT_FALSE(Edit(*page, CMonitorPage::kSeconds)->isEnabled());
    Click(*page, CMonitorPage::kStart);
    // No events have been handled since the click, so this is the short state between asking for
    // the stop and the worker's end, in which a second click must do nothing.
    EXPECT_FALSE(Control(*page, CMonitorPage::kStart)->isEnabled());  // stopping
    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_EQ(Caption(*page), "Start");
    EXPECT_TRUE(Control(*page, CMonitorPage::kStart)->isEnabled());
    EXPECT_TRUE(Edit(*page, CMonitorPage::kSeconds)->isEnabled());
    EXPECT_EQ(Status(*page), "");
    // The action was set, as in the single pass, yet a stopped run must skip it.
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(IsDir(in + "_converted"));
}

TEST_F(MonitorPageTest, AnEmptySecondsEditRunsPassAfterPassWithoutPause)
{
    WriteFolders(in, out);
    Settings().WriteInt("runsec", 1);
    Settings().WriteText("second", "");
    auto page = MakePage();
    page->show();
    Click(*page, CMonitorPage::kStart);
    // Each pass makes the processed-source folders again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsDir(in + "_failed"); }, 5000));
    // Removing the folder and seeing it return proves that another pass ran, which its mere
    // presence could not. rmdir works only on an empty folder, and no file has failed here.
    rmdir((in + "_failed").c_str());
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsDir(in + "_failed"); }, 5000));
    Click(*page, CMonitorPage::kStart);
    ASSERT_TRUE(WaitIdle(*page));
    // The run has ended, so the count is final: an empty edit means no pause at all, not the
    // default of 5 seconds.
    EXPECT_EQ(sleeper.pauses, 0);
}

TEST_F(MonitorPageTest, AutorunStartsOnTheFirstShowWithTheStoredDefaults)
{
    WriteFolders(in, out);
    Settings().WriteInt("autorun", 1);
    Settings().WriteInt("type", 2);  // not this edition's: TIFF is written all the same
    Settings().WriteInt("xdpi", 72);
    // The page has not been shown yet, so the test makes the input folder itself. The file must be
    // there before the autorun's single pass.
    CPathHelper().CreateFolders(in);
    WriteFile(in + "a.pdf");
    auto page = MakePage();
    page->show();
    // Waits for both states, 1 and 0. WaitIdle alone could return before the run had started, as
    // the page is idle then too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.states.size() == 2; }, 5000));
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Calls("Option 5 "), std::vector<std::string>{"Option 5 6"});
    // The stored xdpi of 72 reaches the engine although nobody opened the settings: autorun reads
    // the defaults itself.
    EXPECT_EQ(engine->Calls("Option 7 "), std::vector<std::string>{"Option 7 72"});

    // With no watched folder: the message, and the main window idle again.
    busy.states.clear();
    WriteFolders("", out);
    auto second = MakePage();
    second->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));
    EXPECT_EQ(messages, std::vector<std::string>{CMonitorPage::kNoInputMessage});
    EXPECT_EQ(busy.states, std::vector<int>{0});
}

TEST_F(MonitorPageTest, StartWithWindowsAddsAndRemovesTheAutostartEntry)
{
    auto page = MakePage();
    page->show();
    const std::string entry = platform::AutostartEntryPath();
    // The second round shows that removing leaves nothing behind that would keep the entry from
    // being added again.
    for (int round = 0; round < 2; ++round) {
        Click(*page, CMonitorPage::kWinStart);
        // The program's path is looked for in quotes, which keep a path with spaces in one piece.
        EXPECT_NE(ReadFile(entry).find("Exec=\"" + platform::ProgramPath() + "\""), std::string::npos) << round;
        Click(*page, CMonitorPage::kWinStart);
        EXPECT_FALSE(IsFile(entry)) << round;
    }
}

TEST_F(MonitorPageTest, BrowseEndsTheChosenFolderInOneSlash)
{
    auto page = MakePage();
    page->show();
    QString answer;
    QString title;
    // Replaces the folder dialog. The lambda reads answer at the time of the click, so each case
    // sets it just before.
    page->SetFolderChooser([&](QWidget*, const QString& t) {
        title = t;
        return answer;
    });
    struct Case {
        int button, edit;
        QString chosen, shown;
    } cases[] = {
        {CMonitorPage::kBrowseInput, CMonitorPage::kInputEdit, "/data/in", "/data/in/"},
        {CMonitorPage::kBrowseOutput, CMonitorPage::kOutputEdit, "/", "/"},
        {CMonitorPage::kBrowseOutput, CMonitorPage::kOutputEdit, "", "/"},  // cancelled
    };
    // The order counts: the cancelled case expects the "/" that the case before it left in the
    // same edit.
    for (const Case& c : cases) {
        answer = c.chosen;
        Click(*page, c.button);
        EXPECT_EQ(Edit(*page, c.edit)->text(), c.shown) << c.chosen.toStdString();
    }
    EXPECT_EQ(title, "Please choose destination folder:");
}

TEST_F(MonitorPageTest, SettingsOkReloadsTheDefaultsAndTellsTheFileList)
{
    auto page = MakePage();
    page->show();
    bool accept = false;
    // Stands for the settings dialog: it writes a value and returns true for OK, or returns false
    // for Cancel and writes nothing.
    page->SetSettingsDialogRunner([&](QWidget*, const ConversionOptions&) {
        if (accept)
            Settings().WriteInt("xdpi", 300);
        return accept;
    });
    Click(*page, CMonitorPage::kSettings);
    // After Cancel the key is still missing, so the file list is not told of a change that did not
    // happen.
    EXPECT_EQ(Settings().GetInt("isSet", -1), -1);
    accept = true;
    Click(*page, CMonitorPage::kSettings);
    EXPECT_EQ(Settings().GetInt("isSet", -1), 1);
    // The page was not hidden and shown again, so OK itself must have read the defaults anew.
    EXPECT_EQ(page->Options().xdpi, 300);
}

TEST_F(MonitorPageTest, TheTemplateSizeNeedsNoScaling)
{
    auto page = MakePage();
    EXPECT_EQ(page->size(), QSize(593, 452));
    // The expected place goes through the template's own conversion from dialog units, so the
    // check holds whatever the font's measures are.
    EXPECT_EQ(Control(*page, CMonitorPage::kStart)->geometry(),
              platform::UnitsFor(MonitorPageTemplate()).ToPixels(QRect(145, 240, 105, 35)));
}

// Over the supervised engine, a PDF that hangs the renderer and one that
// crashes it go to _failed/ within the time limit, the good ones are
// converted, and the monitor goes on watching.
TEST_F(MonitorPageTest, HangingAndCrashingFilesCostOnlyThemselves)
{
    WriteFolders(in, out);
    Settings().WriteInt("runsec", 1);
    Settings().WriteText("second", "1");
    // Not from MakePage, whose fake engine would hide the very behaviour tested here.
    auto page = std::make_unique<CMonitorPage>();
    page->SetEngineFactory([] {
        CSupervisedEngine::Limits limits;
        // Both limits become 1500 ms, short enough for the hanging file to be given up well within
        // the 20 seconds waited below.
        limits.pageMs = limits.openMs = 1500;
        // The stand-in aborts on a file named "crash"; hang.pdf hangs the real renderer.
        return std::make_unique<CSupervisedEngine>(std::string(TESS_BINARY_DIR) + "/bin/tess_engine_stand_in",
                                                   limits);
    });
    page->SetRunServices(&sleeper, &clock);
    page->show();
    const std::string fixtures = std::string(TESS_FIXTURE_DIR) + "/";
    mkdir(in.c_str(), 0700);
    WriteFile(in + "a-good.pdf", ReadFile(fixtures + "text.pdf"));
    WriteFile(in + "b-hang.pdf", ReadFile(fixtures + "hang.pdf"));
    WriteFile(in + "c-crash.pdf", ReadFile(fixtures + "text.pdf"));
    WriteFile(in + "d-good.pdf", ReadFile(fixtures + "two.pdf"));
    Click(*page, CMonitorPage::kStart);

    // Waits for the hanging file and the last good one. The other two are checked below without a
    // wait, so they must be finished by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsFile(in + "_failed/b-hang.pdf") && IsFile(in + "_converted/d-good.pdf"); },
                                20000));
    EXPECT_TRUE(IsFile(in + "_failed/c-crash.pdf"));
    EXPECT_TRUE(IsFile(in + "_converted/a-good.pdf"));
    // Pages are numbered from 0001 after the source's name; two.pdf gives two files, text.pdf one.
    for (const char* file : {"a-good0001.tif", "d-good0001.tif", "d-good0002.tif"})
        EXPECT_TRUE(IsFile(out + file)) << file;
    // A failed file must leave no partial picture in the output folder.
    EXPECT_FALSE(IsFile(out + "b-hang0001.tif"));
    EXPECT_FALSE(IsFile(out + "c-crash0001.tif"));

    // Still watching: a file dropped in now is converted too.
    EXPECT_TRUE(page->IsRunning());
    WriteFile(in + "e-later.pdf", ReadFile(fixtures + "text.pdf"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsFile(in + "_converted/e-later.pdf"); }, 20000));
    EXPECT_TRUE(IsFile(out + "e-later0001.tif"));
    EXPECT_TRUE(page->IsRunning());
    // An interval run does not end by itself, so it is stopped and waited for before the page is
    // destroyed.
    Click(*page, CMonitorPage::kStart);
    ASSERT_TRUE(WaitIdle(*page));
}

}  // namespace

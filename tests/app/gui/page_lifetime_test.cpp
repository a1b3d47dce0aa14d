// The pages destroyed while their workers are busy (the program quitting
// mid-run): a page count stuck in the engine, a run stuck in a page, a run
// waiting for the "Ask always" dialog, a monitor pass. Each must end without
// hanging or crashing, and leave no helper process, running or unreaped.
#include "app/core/settings_file.h"
#include "app/core/supervised_engine.h"
#include "app/gui/file_list_page.h"
#include "app/gui/main_dialog.h"
#include "app/gui/monitor_page.h"
#include "tests/app/gui/file_list_page_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <cctype>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace listpagetest;

const std::string kStandIn = std::string(TESS_BINARY_DIR) + "/bin/tess_engine_stand_in";

// The stand-in helper: the real engine, but a file named "stall" never
// opens and one named "sleep" never finishes a page.
std::unique_ptr<IEngine> StandInEngine()
{
    CSupervisedEngine::Limits limits;
    limits.stopGraceMs = 300;
    return std::make_unique<CSupervisedEngine>(kStandIn, limits);
}

// This process's children, running or zombies.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc)
        return children;
    while (const dirent* entry = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        // Read with plain calls: a process that ends meanwhile fails the read, which a stream would throw.
        char buffer[1024];
        const int fd = open((std::string("/proc/") + entry->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t size = fd < 0 ? -1 : read(fd, buffer, sizeof buffer - 1);
        if (fd >= 0)
            close(fd);
        if (size <= 0)
            continue;
        const std::string text(buffer, static_cast<size_t>(size));
        const size_t end = text.rfind(')');
        if (end == std::string::npos)
            continue;
        std::istringstream fields(text.substr(end + 1));
        char state = 0;
        pid_t parent = 0;
        if (fields >> state >> parent && parent == getpid())
            children.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
    }
    closedir(proc);
    return children;
}

bool HelperRuns()
{
    return QTest::qWaitFor([] { return !Children().empty(); }, 20000);
}

class PageLifetimeTest : public PageFixture {
protected:
    std::string out;
    std::string logs;

    void SetUp() override
    {
        PageFixture::SetUp();
        ASSERT_TRUE(Children().empty()) << "a helper of an earlier test is still there";
        out = folder + "out/";
        logs = folder + "logs/";
        CSettingsFile settings(theApp.m_szSettingsPath);
        settings.WriteInt("xdpi", 72);
        settings.WriteInt("ydpi", 72);
        settings.WriteInt("outMode", 1);
        settings.WriteText("output", out);
        settings.WriteInt("log", 1);
        settings.WriteText("logpath", logs);
        page->SetEngineFactory(StandInEngine);
        page->show();
    }
};

// Destroyed at each moment of a count that never ends: before the helper
// starts, as it starts, and while it is inside the open.
TEST_F(PageLifetimeTest, DestroyingThePageEndsAPageCountStuckInTheEngine)
{
    const std::string stall = CopyFixture("text.pdf", "stall.pdf");
    for (const int waitMs : {-1, 0, 5, 30}) {
        SCOPED_TRACE(waitMs);
        if (!page) {
            page = std::make_unique<CFileListPage>();
            page->SetEngineFactory(StandInEngine);
            page->show();
        }
        page->AddFiles({QString::fromStdString(stall)});
        ASSERT_TRUE(page->IsCounting());
        if (waitMs < 0) {
            ASSERT_TRUE(HelperRuns());
        } else {
            QTest::qWait(waitMs);
        }
        page.reset();
        EXPECT_EQ(Children(), std::vector<pid_t>());
    }
}

// Quitting while a page never finishes: the stop reaches the helper, the
// run's log is written and nothing is left behind.
TEST_F(PageLifetimeTest, DestroyingThePageEndsARunStuckInAPage)
{
    const std::string sleep = CopyFixture("text.pdf", "sleep.pdf");
    AddAndWait({QString::fromStdString(sleep)});
    ASSERT_EQ(Rows(), 1);
    ASSERT_EQ(Children(), std::vector<pid_t>()) << "the count's helper outlived the count";
    page->OnConvert();
    ASSERT_TRUE(page->IsRunning());
    ASSERT_TRUE(HelperRuns());
    QTest::qWait(100);
    page.reset();
    EXPECT_EQ(Children(), std::vector<pid_t>());
    EXPECT_NE(testsupport::ReadFileText(TodaysLog(logs)).find("[Input]: " + sleep + "\n"), std::string::npos);
}

// The program quitting mid-run: the main window goes with its pages while
// the list's run is inside a page that never ends.
TEST_F(PageLifetimeTest, DestroyingTheMainWindowEndsTheListsRun)
{
    const std::string sleep = CopyFixture("text.pdf", "sleep.pdf");
    page.reset();
    auto window = std::make_unique<CMainDialog>();
    auto* list = window->findChild<CFileListPage*>();
    ASSERT_NE(list, nullptr);
    list->SetEngineFactory(StandInEngine);
    window->show();
    list->show();
    QSignalSpy counted(list, &CFileListPage::CountingFinished);
    list->AddFiles({QString::fromStdString(sleep)});
    ASSERT_TRUE(counted.wait(20000));
    list->OnConvert();
    ASSERT_TRUE(list->IsRunning());
    ASSERT_TRUE(HelperRuns());
    QTest::qWait(100);
    window.reset();
    EXPECT_EQ(Children(), std::vector<pid_t>());
    EXPECT_NE(testsupport::ReadFileText(TodaysLog(logs)).find("[Input]: " + sleep + "\n"), std::string::npos);
}

// The page goes while its save dialog is open and the worker waits for the
// answer: the worker is released and the dialog's end touches nothing freed.
TEST_F(PageLifetimeTest, DestroyingThePageUnderTheAskAlwaysDialog)
{
    CSettingsFile(theApp.m_szSettingsPath).WriteInt("exists", 0);
    const std::string text = CopyFixture("text.pdf", "text.pdf");
    AddAndWait({QString::fromStdString(text)});
    mkdir(out.c_str(), 0700);
    std::ofstream(out + "text0001.tif") << "taken";

    bool destroyed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || destroyed)
            return;
        destroyed = true;
        page.reset();
    });
    poll.start(10);
    page->OnConvert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return destroyed; }, 20000)) << "no dialog came up";
    poll.stop();
    QTest::qWait(50);  // the dialog's own loop unwinds
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Children(), std::vector<pid_t>());
}

// The monitor page destroyed inside a pass that never ends, and in the
// pause between two passes.
TEST_F(PageLifetimeTest, DestroyingTheMonitorPageEndsItsPass)
{
    const std::string in = folder + "in/";
    mkdir(in.c_str(), 0700);
    CSettingsFile settings(theApp.m_szSettingsPath);
    settings.WriteText("input", in);
    settings.WriteText("doutput", out);
    settings.WriteText("second", "30");
    for (const bool inAPage : {true, false}) {
        SCOPED_TRACE(inAPage ? "in a page" : "in the pause");
        // One pass over a file that never finishes; passes at an interval over an empty folder.
        settings.WriteInt("runsec", inAPage ? 0 : 1);
        if (inAPage)
            std::ofstream(in + "sleep.pdf") << testsupport::ReadFileText(Fixture("text.pdf").toStdString());
        else
            unlink((in + "sleep.pdf").c_str());
        auto monitor = std::make_unique<CMonitorPage>();
        monitor->SetEngineFactory(StandInEngine);
        monitor->show();
        static_cast<QPushButton*>(platform::FindControl(monitor.get(), CMonitorPage::kStart))->click();
        ASSERT_TRUE(monitor->IsRunning());
        if (inAPage) {
            ASSERT_TRUE(HelperRuns());
        }
        QTest::qWait(200);
        monitor.reset();
        EXPECT_EQ(Children(), std::vector<pid_t>());
    }
    EXPECT_NE(testsupport::ReadFileText(TodaysLog(logs)).find("[Input]: " + in + "sleep.pdf\n"), std::string::npos);
}

}  // namespace

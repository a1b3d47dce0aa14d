// The file-list page's Convert end to end through the real engine: bilevel
// G4 TIFF files that tiffinfo reads, the rows' states, the daily log, an
// output folder that cannot be written, and the questions and the end of a run.
#include "app/core/settings_file.h"
#include "app/gui/file_list_page.h"
#include "controls/themed_button.h"
#include "tests/app/gui/file_list_page_support.h"
#include "tests/app/job_test_support.h"
#include "tests/support/run_program.h"

#include <QApplication>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <gtest/gtest.h>

namespace {

using namespace listpagetest;

class FileListRunTest : public PageFixture {
protected:
    std::string out;
    std::string logs;
    BusyRecorder busy;

    // Bilevel G4 at a low resolution into out, logging into logs, with the
    // user password of the encrypted fixture among the defaults.
    void WriteSettings(const std::string& output, int after = 0)
    {
        out = output;
        logs = folder + "logs/";
        CSettingsFile settings(theApp.m_szSettingsPath);
        settings.WriteText("scolor", "2 black/white (1bits)");
        settings.WriteInt("color", 5);
        settings.WriteInt("compression", 4);
        settings.WriteInt("xdpi", 72);
        settings.WriteInt("ydpi", 72);
        settings.WriteInt("outMode", 1);
        settings.WriteText("output", output);
        settings.WriteInt("log", 1);
        settings.WriteText("logpath", logs);
        settings.WriteInt("after", after);
        ASSERT_TRUE(settings.WritePassword("user"));
    }

    // A plain PDF, one with a user password, and one damaged after it was added.
    void AddThreeRows()
    {
        ShowPage();
        const std::string later = CopyFixture("text3.pdf", "damaged-later.pdf");
        AddAndWait({Fixture("text.pdf"), Fixture("enc-user-rc4.pdf"), QString::fromStdString(later)});
        ASSERT_EQ(Rows(), 3);
        ASSERT_EQ(RowTexts(1)[1], "1");  // opened with the defaults' password
        std::ofstream(later, std::ios::binary | std::ios::trunc) << testsupport::ReadFileText(Fixture("damaged.pdf").toStdString());
    }

    void ConvertAndWait()
    {
        QSignalSpy finished(page.get(), &CFileListPage::RunFinished);
        page->OnConvert();
        ASSERT_TRUE(page->IsRunning());
        EXPECT_EQ(Button(CFileListPage::kConvert)->text(), "Stop");
        EXPECT_FALSE(Button(CFileListPage::kAdd)->isEnabled());
        ASSERT_TRUE(finished.wait(120000));
    }
};

// Compression and depth that tiffinfo reads in a TIFF file; empty when it cannot read it.
std::string TiffFacts(const std::string& path)
{
    const testsupport::ProgramResult r = testsupport::RunProgram({"tiffinfo", path});
    if (r.status != 0)
        return {};
    std::string facts;
    for (const char* fact : {"Compression Scheme: CCITT Group 4", "Bits/Sample: 1"})
        facts += r.out.find(fact) != std::string::npos ? std::string(fact) + ";" : "";
    return facts;
}

TEST_F(FileListRunTest, ConvertsTheListIntoG4TiffsWithStatesAndLog)
{
    WriteSettings(folder + "out/", 5);
    AddThreeRows();
    bool logWritten = false;
    bool onGuiThread = false;
    SetExitProgramHook([&] {
        logWritten = platform::IsRegularFile(TodaysLog(logs));
        onGuiThread = QThread::currentThread() == qApp->thread();
    });
    ConvertAndWait();
    SetExitProgramHook(nullptr);

    EXPECT_EQ(Column(4), QStringList({"Completed", "Completed", "Failed"}));
    const std::string facts = "Compression Scheme: CCITT Group 4;Bits/Sample: 1;";
    EXPECT_EQ(TiffFacts(out + "text0001.tif"), facts);
    EXPECT_EQ(TiffFacts(out + "enc-user-rc40001.tif"), facts);
    EXPECT_FALSE(platform::IsRegularFile(out + "damaged-later0001.tif"));

    const std::string log = testsupport::ReadFileText(TodaysLog(logs));
    for (const std::string& line :
         {"[Input]: " + Fixture("text.pdf").toStdString(), "[Output]: " + out + "text0001.tif",
          "[Input]: " + Fixture("enc-user-rc4.pdf").toStdString(), "[Input]: " + folder + "damaged-later.pdf",
          std::string("[State]: Failed")})
        EXPECT_NE(log.find(line + "\n"), std::string::npos) << line;
    size_t completed = 0;
    for (size_t at = log.find("[State]: Completed\n"); at != std::string::npos; at = log.find("[State]: Completed\n", at + 1))
        ++completed;
    EXPECT_EQ(completed, 2u);

    // "Exit Program" after the log, on the GUI thread; the page is idle again.
    EXPECT_TRUE(logWritten);
    EXPECT_TRUE(onGuiThread);
    EXPECT_FALSE(page->IsRunning());
    EXPECT_EQ(Button(CFileListPage::kConvert)->text(), "Convert");
    EXPECT_TRUE(Button(CFileListPage::kAdd)->isEnabled());
    EXPECT_EQ(busy.states, (std::vector<int>{1, 0, 1, 0}));  // the adding, then the run
    for (const ConversionOptions& row : page->Items())
        EXPECT_EQ(row.done, 1);
}

TEST_F(FileListRunTest, AnUnwritableOutputFolderFailsEveryRow)
{
    // Root may write anywhere: a folder below a regular file cannot be made.
    std::ofstream(folder + "plain-file") << "x";
    WriteSettings(folder + "plain-file/out/");
    AddThreeRows();
    ConvertAndWait();
    EXPECT_EQ(Column(4), QStringList({"Failed", "Failed", "Failed"}));
}

TEST_F(FileListRunTest, ConvertAsksFirstForRowsAndWhetherToContinue)
{
    WriteSettings(folder + "out/");
    ShowPage();
    page->OnConvert();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Can't convert, please add files first!");
    EXPECT_EQ(asked[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(page->IsRunning());

    AddAndWait({Fixture("text.pdf"), Fixture("text3.pdf")});
    ConvertAndWait();
    EXPECT_EQ(asked.size(), 1u);  // nothing done before: no question

    // All rows done: a new batch without a question. One row done: the question.
    ConvertAndWait();
    EXPECT_EQ(asked.size(), 1u);
    AddAndWait({Fixture("text.pdf")});
    answer = QMessageBox::Yes;
    ConvertAndWait();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, "Some files has been processed,\nYes = Continue convert, No = New convert");
    EXPECT_EQ(asked[1].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Column(4), QStringList({"Completed", "Completed", "Completed"}));

    // No resets every row before converting them all again.
    AddAndWait({Fixture("text.pdf")});
    answer = QMessageBox::No;
    QSignalSpy finished(page.get(), &CFileListPage::RunFinished);
    page->OnConvert();
    EXPECT_EQ(Column(4), QStringList({"-", "-", "-", "-"}));
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(Column(4), QStringList({"Completed", "Completed", "Completed", "Completed"}));
}

// The job's fake engine; the second file it opens waits at its first page
// until the run is asked to stop.
struct SecondFileWaits : jobtest::FakeEngine {
    std::atomic<int>& opened;
    std::atomic<bool>& waiting;
    const std::atomic<bool>* stop = nullptr;
    SecondFileWaits(std::atomic<int>& o, std::atomic<bool>& w) : opened(o), waiting(w)
    {
        pageCount = 2;
        onPage = [this](int) {
            if (opened != 2)
                return;
            waiting = true;
            while (!(stop && *stop))
                QThread::msleep(2);
        };
    }
    void SetStopFlag(const std::atomic<bool>* flag) override { stop = flag; }
    int Open(const char* path, const char* owner, const char* user) override
    {
        if (!owner && !user)
            ++opened;
        return FakeEngine::Open(path, owner, user);
    }
};

TEST_F(FileListRunTest, WhileRunningTheListTakesNoInputAndAStopEndsTheRun)
{
    WriteSettings(folder + "out/", 6);
    std::vector<std::string> openedFolders;
    SetOpenOutputHook([&](const std::string& f) { openedFolders.push_back(f); });
    ShowPage();
    const std::string extra = CopyFixture("text3.pdf", "extra.pdf");
    AddAndWait({Fixture("text.pdf"), Fixture("text3.pdf"), Fixture("text.pdf")});
    std::atomic<int> opened{0};
    std::atomic<bool> waiting{false};
    page->SetEngineFactory([&] { return std::make_unique<SecondFileWaits>(opened, waiting); });

    QSignalSpy finished(page.get(), &CFileListPage::RunFinished);
    page->OnConvert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.load(); }, 10000));
    QTest::qWait(20);
    EXPECT_EQ(page->SelectedRows(), std::vector<int>{1});

    // Drops, keys and the row commands change nothing now.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(extra))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page.get(), &drop);
    delete mime;
    QTest::keyClick(page->List(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(page->List(), Qt::Key_Delete);
    page->OnRemove();
    page->OnMenuClearAll();
    page->OnMoveUp();
    page->OnSelectAll();
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(page->Items().size(), 3u);
    EXPECT_EQ(page->SelectedRows(), std::vector<int>{1});
    for (int id : {CFileListPage::kAdd, CFileListPage::kAddFolder, CFileListPage::kRemove, CFileListPage::kEditItem,
                   CFileListPage::kSettings, CFileListPage::kSameFolder})
        EXPECT_FALSE(platform::FindControl(page.get(), id)->isEnabled()) << id;
    EXPECT_TRUE(Button(CFileListPage::kConvert)->isEnabled());

    page->OnConvert();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(Column(4), QStringList({"Completed", "Aborted", "-"}));
    EXPECT_EQ(page->Items()[0].done, 1);
    EXPECT_EQ(page->Items()[1].done, 0);
    EXPECT_EQ(page->Items()[2].done, 0);
    EXPECT_TRUE(openedFolders.empty()) << "no after-run action after a stop";
    EXPECT_EQ(busy.states.back(), 0);
    EXPECT_EQ(Button(CFileListPage::kConvert)->text(), "Convert");
    EXPECT_EQ(page->SelectedRows(), std::vector<int>{0});
    SetOpenOutputHook([](const std::string&) {});
}

TEST_F(FileListRunTest, AskAlwaysAsksOnTheGuiThreadWhileTheWorkerWaits)
{
    WriteSettings(folder + "out/");
    CSettingsFile(theApp.m_szSettingsPath).WriteInt("exists", 0);
    ShowPage();
    AddAndWait({Fixture("text.pdf")});
    ConvertAndWait();
    ASSERT_TRUE(platform::IsRegularFile(out + "text0001.tif"));

    // The next two runs find text0001.tif: the first answer names another
    // file, the second cancels and the job falls back to a new name.
    struct Seen {
        bool onGuiThread = false;
        QString title, selected, filter;
        bool asksBeforeReplacing = true;
    };
    std::vector<Seen> seen;
    const auto answerWith = [&](const std::string& chosen) {
        InNextFileDialog(page.get(), [&seen, chosen](QFileDialog* dialog) {
            const QStringList selected = dialog->selectedFiles();
            seen.push_back({QThread::currentThread() == qApp->thread(), dialog->windowTitle(),
                            selected.isEmpty() ? QString() : selected.front(), dialog->selectedNameFilter(),
                            !dialog->testOption(QFileDialog::DontConfirmOverwrite)});
            if (chosen.empty())
                dialog->reject();
            else
                ChooseFile(dialog, chosen);
        });
    };
    answerWith(folder + "chosen.png");
    ConvertAndWait();
    answerWith("");
    ConvertAndWait();

    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.onGuiThread);
        EXPECT_EQ(s.title, "Tessaline");
        EXPECT_EQ(s.selected, QString::fromStdString(out + "text0001.tif"));
        EXPECT_EQ(s.filter, "TIFF File(*.tif)");
        EXPECT_FALSE(s.asksBeforeReplacing) << "the dialog itself is the question";
    }
    // The chosen name counts; its folder and its extension do not.
    EXPECT_TRUE(platform::IsRegularFile(out + "chosen.tif"));
    EXPECT_TRUE(platform::IsRegularFile(out + "text0001(NEW001).tif"));
    EXPECT_EQ(Column(4), QStringList({"Completed"}));
}

TEST_F(FileListRunTest, ProgressShowsWhileALongFileRunsAndStopAbortsIt)
{
    const std::string corpus = TESS_CORPUS_DIR;
    const std::string source = corpus + "/text-geotopo-117p.pdf";
    if (corpus.empty() || !platform::IsRegularFile(source))
        GTEST_SKIP() << "the corpus with text-geotopo-117p.pdf is absent";
    WriteSettings(folder + "out/");
    CSettingsFile settings(theApp.m_szSettingsPath);
    settings.WriteInt("xdpi", 300);
    settings.WriteInt("ydpi", 300);
    ShowPage();
    AddAndWait({QString::fromStdString(source)});
    ASSERT_EQ(RowTexts(0)[1], "117");

    QSignalSpy finished(page.get(), &CFileListPage::RunFinished);
    page->OnConvert();
    // The window takes the worker's reports while it runs: the bar moves.
    QStringList seen;
    while (finished.isEmpty()) {
        QTest::qWait(20);
        const QString status = page->List()->GetItemText(0, 4);
        if (seen.isEmpty() || seen.back() != status)
            seen << status;
        if (CProgressListCtrl::LeadingNumber(status) >= 2)
            break;
    }
    ASSERT_TRUE(finished.isEmpty()) << "the run ended before it could be stopped";
    EXPECT_GE(seen.size(), 2) << seen.join(",").toStdString();
    page->OnConvert();
    page->OnConvert();  // a second Stop changes nothing
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(RowTexts(0)[4], "Aborted");
    EXPECT_EQ(page->Items()[0].done, 0);
    EXPECT_EQ(Button(CFileListPage::kConvert)->text(), "Convert");
    EXPECT_TRUE(platform::IsRegularFile(out + "text-geotopo-117p0001.tif"));
    EXPECT_FALSE(platform::IsRegularFile(out + "text-geotopo-117p0117.tif"));
}

}  // namespace

// The file-list page in the main window: an empty list, a list whose rows
// went through a stopped run, and a run in progress. A stand-in engine counts
// the pages and converts, so the rows do not depend on files on the machine.
#include "tests/screenshots/scene.h"

#include "app/core/app_state.h"
#include "app/core/job_engine.h"
#include "app/core/settings_file.h"
#include "app/gui/file_list_page.h"
#include "app/gui/main_dialog.h"
#include "controls/progress_list.h"
#include "engine/pdfconv.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct SceneFile {
    const char* name;
    int pages;  // PCERR_PASSWORD: the default password does not open it
};
constexpr SceneFile kFiles[] = {
    {"annual-report-2026.pdf", 48}, {"signed-contract.pdf", 3}, {"payroll-december.pdf", PCERR_PASSWORD},
    {"site-plan-ground-floor.pdf", 12}, {"invoice-0042.pdf", 1},
};

// Pages and results by file name: the contract fails on its second page, and
// the site plan waits at its fourth page until the run is asked to stop.
class SceneEngine : public IEngine {
public:
    void SetStopFlag(const std::atomic<bool>* flag) override { m_stop = flag; }
    int Open(const char* path, const char*, const char*) override
    {
        m_path = path;
        return Pages() == PCERR_PASSWORD ? PCERR_PASSWORD : 1;
    }
    int SetOption(int, int, const char*, intptr_t) override { return PC_OK; }
    int SetColourShift(int, int, int, int) override { return PC_OK; }
    int PageCount(int) override { return Pages(); }
    int ConvertPage(int, int page) override { return Page(page); }
    int ConvertPageTo(int, int page, const char*) override { return Page(page); }
    int Close(int) override { return PC_OK; }

private:
    int Pages() const
    {
        for (const SceneFile& f : kFiles) {
            if (m_path.size() >= std::string(f.name).size() &&
                m_path.compare(m_path.size() - std::string(f.name).size(), std::string::npos, f.name) == 0)
                return f.pages;
        }
        return 1;
    }
    int Page(int page)
    {
        if (m_path.find("contract") != std::string::npos && page == 2)
            return PCERR_WRITE_FAILED;
        if (m_path.find("site-plan") != std::string::npos && page == 4) {
            while (!(m_stop && *m_stop))
                QThread::msleep(5);
            return PCERR_CANCELLED;
        }
        return PC_OK;
    }
    std::string m_path;
    const std::atomic<bool>* m_stop = nullptr;
};

// The main window on the file-list page with the scene's files as rows.
CMainDialog* ListWindow(SceneContext& context, bool withRows)
{
    CSettingsFile(theApp.m_szSettingsPath).WriteText("output", "/home/user/Quillmar/Tessaline/");
    auto* window = new CMainDialog;
    window->show();
    QTest::mouseClick(window, Qt::LeftButton, {}, window->MenuRect(CMainDialog::kFileList).center());
    QTest::mouseMove(window, window->PageFrame()->geometry().center());
    auto* page = window->findChild<CFileListPage*>();
    page->SetEngineFactory([] { return std::make_unique<SceneEngine>(); });
    if (withRows) {
        QStringList paths;
        for (const SceneFile& f : kFiles) {
            const QString path = context.scratchFolder + QLatin1Char('/') + QLatin1String(f.name);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("%PDF-1.4\n");
            paths << path;
        }
        QSignalSpy counted(page, &CFileListPage::CountingFinished);
        page->AddFiles(paths);
        counted.wait(5000);
    }
    return window;
}

// Convert, and wait until the site plan's row shows its bar.
CFileListPage* StartRun(CMainDialog* window)
{
    auto* page = window->findChild<CFileListPage*>();
    page->OnConvert();
    if (!QTest::qWaitFor([page] { return page->List()->GetItemText(3, CFileListPage::kColStatus) == "25"; }, 5000))
        std::fprintf(stderr, "the run did not reach the site plan's fourth page\n");
    return page;
}

ScreenshotScene empty("file_list_1_empty", [](SceneContext& c) { return ListWindow(c, false); });

ScreenshotScene rows("file_list_2_rows_after_a_stop", [](SceneContext& c) {
    CMainDialog* window = ListWindow(c, true);
    CFileListPage* page = StartRun(window);
    QSignalSpy finished(page, &CFileListPage::RunFinished);
    page->OnConvert();
    finished.wait(5000);
    return window;
});

// The page's destructor stops the run when the program deletes the window.
ScreenshotScene running("file_list_3_running", [](SceneContext& c) {
    CMainDialog* window = ListWindow(c, true);
    StartRun(window);
    return window;
});

}  // namespace

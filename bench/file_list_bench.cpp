// How the window keeps up while the file list converts one long PDF through
// the real engine: the gaps between the ticks of a 10 ms timer on the GUI
// thread, how often the row's progress changed, and how long a Stop takes.
//   bench_file_list [FILE.pdf] [DPI]
#include "app/core/app_state.h"
#include "app/core/settings_file.h"
#include "app/gui/file_list_page.h"
#include "controls/progress_list.h"
#include "platform/gui/user_feedback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Converts one file twice through a real file list page, once to the end and once with a Stop at
// 10 percent, and prints how evenly the GUI thread ticked meanwhile. Run fills a Watch from a
// timer that shares the GUI thread with the page, so whatever blocks that thread shows up as a
// long gap. Report turns the Watch into one printed line. The settings must be written and the
// page count known before the first run.
struct Watch {
    std::vector<double> gaps;  // ms between timer ticks
    int statusChanges = 0;
    double seconds = 0;
    double stopSeconds = -1;  // from Stop to the end of the run
    QString lastStatus;
};

// Takes the sorted value at index p * n, capped at the last one: for 200 values and p = 0.99 that
// is index 198. Works on its own copy, so the caller's gaps stay in time order.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

// Runs Convert and watches the GUI thread until the run ends; with
// stopAtPercent > 0 presses Stop once the row reaches it.
Watch Run(CFileListPage& page, int stopAtPercent)
{
    Watch watch;
    QEventLoop loop;
    QObject::connect(&page, &CFileListPage::RunFinished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    QElapsedTimer stopClock;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The first gap counts from clock.start(), so it includes the time OnConvert takes to
        // return.
        watch.gaps.push_back(static_cast<double>(now - lastTick) / 1e6);
        lastTick = now;
        const QString status = page.List()->GetItemText(0, CFileListPage::kColStatus);
        // The text is sampled once a tick; changes that come and go between two ticks are not
        // counted.
        if (status != watch.lastStatus) {
            ++watch.statusChanges;
            watch.lastStatus = status;
        }
        // stopClock is invalid until started, which makes this fire only once. A second OnConvert
        // would otherwise follow on the next tick.
        if (stopAtPercent > 0 && !stopClock.isValid() && CProgressListCtrl::LeadingNumber(status) >= stopAtPercent) {
            stopClock.start();
            // During a run the same call acts as Stop.
            page.OnConvert();
        }
    });
    clock.start();
    ticker.start();
    page.OnConvert();
    loop.exec();
    ticker.stop();
    // Read again because the row may have changed after the last tick.
    watch.lastStatus = page.List()->GetItemText(0, CFileListPage::kColStatus);
    watch.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // Stays at -1 when Stop was not pressed, and Report then leaves that part out.
    if (stopClock.isValid())
        watch.stopSeconds = static_cast<double>(stopClock.nsecsElapsed()) / 1e9;
    return watch;
}

void Report(const char* what, const Watch& w, int pages)
{
    std::printf("%-12s %7.2f s", what, w.seconds);
    // A stopped run passes 0 pages, since a rate over the whole file would mean nothing there.
    if (pages > 0)
        std::printf("  %5.2f pages/s", pages / w.seconds);
    std::printf("  ticks %6zu  gap median %5.1f ms  p99 %6.1f ms  max %6.1f ms  progress changes %4d  end \"%s\"",
                w.gaps.size(), Percentile(w.gaps, 0.5), Percentile(w.gaps, 0.99),
                w.gaps.empty() ? 0 : *std::max_element(w.gaps.begin(), w.gaps.end()), w.statusChanges,
                qPrintable(w.lastStatus));
    if (w.stopSeconds >= 0)
        std::printf("  Stop took %.3f s", w.stopSeconds);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is made, which picks the platform then; a value set by the
    // user wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString file =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TESS_BENCH_CORPUS "/text-geotopo-117p.pdf");
    const int dpi = argc > 2 ? std::atoi(argv[2]) : 300;
    QTemporaryDir scratch;
    // Answers No to message boxes that go through the hook, so that the bench does not wait for a
    // user.
    platform::SetMessageBoxHook([](const platform::MessageBoxRequest&) { return QMessageBox::No; });
    // Settings and output go to the scratch folder, which is deleted with its contents when main
    // returns.
    theApp.m_szSettingsPath = scratch.filePath(QStringLiteral("Settings.ini")).toStdString();
    theApp.m_nOutputTypeCode = 5;
    {
        CSettingsFile settings(theApp.m_szSettingsPath);
        settings.WriteText("scolor", "2 black/white (1bits)");
        settings.WriteInt("color", 5);
        settings.WriteInt("compression", 4);
        settings.WriteInt("xdpi", dpi);
        settings.WriteInt("ydpi", dpi);
        settings.WriteInt("outMode", 1);
        settings.WriteInt("exists", 1);
        settings.WriteText("output", scratch.filePath(QStringLiteral("out/")).toStdString());
    }

    CFileListPage page;
    page.show();
    QEventLoop counted;
    QObject::connect(&page, &CFileListPage::CountingFinished, &counted, &QEventLoop::quit);
    page.AddFiles({file});
    // Counting may already be over when AddFiles returns; waiting then would be for a signal that
    // has gone by.
    if (page.IsCounting())
        counted.exec();
    if (page.Items().empty() || page.Items().front().pageCount <= 0) {
        std::fprintf(stderr, "cannot count the pages of %s\n", qPrintable(file));
        return 2;
    }
    const int pages = page.Items().front().pageCount;
    std::printf("%s, %d pages, %d dpi, bilevel G4 TIFF, %d threads\n", qPrintable(file), pages, dpi,
                QThread::idealThreadCount());
    Report("whole file", Run(page, 0), pages);
    Report("Stop at 10%", Run(page, 10), 0);
    return 0;
}

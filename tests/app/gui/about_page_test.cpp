// The about page and the update check offscreen: the version line and links,
// Help, and the check against a loopback server for answers, error statuses,
// a refused port and a silent server, in the C and in a comma-decimal locale.
#include "app/core/update_version.h"
#include "app/gui/about_page.h"
#include "app/gui/update_dialog.h"
#include "controls/hyperlink.h"
#include "platform/core/single_instance.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/http_get.h"
#include "tests/app/gui/comma_locale.h"
#include "tests/app/gui/loopback_http.h"
#include "tests/app/job_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using jobtest::NewFolder;
using jobtest::WriteFile;

// Servers that answer get a limit a loaded machine cannot miss; the short one is
// for the cases where the wait is meant to end by the limit.
constexpr int kShortTimeoutMs = 400;
constexpr int kAnswerTimeoutMs = 10000;

// Proxies from the environment must not stand between the client and the loopback server.
const bool kNoProxy = [] {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    return true;
}();

struct Shown {
    std::string latest;
    std::string result;
    bool downloadVisible = false;
};

Shown Check(const QString& url, int timeoutMs = kAnswerTimeoutMs)
{
    CUpdateDialog dialog(nullptr, UpdateSource{url, timeoutMs});
    EXPECT_EQ(dialog.ControlText(CUpdateDialog::kYourVersion), "v 7.1");
    Shown shown{dialog.ControlText(CUpdateDialog::kLatestVersion).toStdString(),
                dialog.ControlText(CUpdateDialog::kResult).toStdString(), !dialog.DownloadLink()->isHidden()};
    if (shown.downloadVisible) {
        const QString download = QString::fromStdString(update::DownloadUrl());
        EXPECT_EQ(dialog.DownloadLink()->text(), download);
        EXPECT_EQ(dialog.DownloadLink()->GetUrl(), download);
    }
    return shown;
}

struct AnswerCase {
    const char* name;
    QByteArray answer;
    const char* latest;
    const char* result;
    bool download;
};

const char* const kNoConnection = CUpdateDialog::kNoConnection;
const char* const kDownload = CUpdateDialog::kDownloadText;
const char* const kUpToDate = CUpdateDialog::kUpToDate;

std::vector<AnswerCase> AnswerCases()
{
    using H = LoopbackHttp;
    const QByteArray threeKb = "8.0" + QByteArray(3 * 1024 - 3, ' ');
    const QByteArray oneKb = "7.2" + QByteArray(1024 - 3, ' ');
    return {
        {"same version", H::Answer("200 OK", "7.1"), "v 7.1", kUpToDate, false},
        {"newer", H::Answer("200 OK", "7.2"), "v 7.2", kDownload, true},
        {"7.15 rounds up and is newer", H::Answer("200 OK", "7.15"), "v 7.2", kDownload, true},
        {"number then a word", H::Answer("200 OK", "8.0 word"), "v 8.0", kDownload, true},
        {"number then a line break", H::Answer("200 OK", "8.0\r\n"), "v 8.0", kDownload, true},
        {"leading blanks", H::Answer("200 OK", " \t7.3"), "v 7.3", kDownload, true},
        {"older", H::Answer("200 OK", "6.9"), "v 6.9", kUpToDate, false},
        {"no number", H::Answer("200 OK", "<html>hello</html>"), "v 0.0", kUpToDate, false},
        {"empty body", H::Answer("200 OK", ""), "v 0.0", kUpToDate, false},
        {"exactly 1 KB", H::Answer("200 OK", oneKb), "v 7.2", kDownload, true},
        {"1 KB streamed", H::Answer("200 OK", oneKb, false), "v 7.2", kDownload, true},
        {"3 KB", H::Answer("200 OK", threeKb), "v 0.0", kNoConnection, false},
        {"3 KB streamed", H::Answer("200 OK", threeKb, false), "v 0.0", kNoConnection, false},
        {"1 KB and one byte streamed", H::Answer("200 OK", oneKb + " ", false), "v 0.0", kNoConnection, false},
        {"not found", H::Answer("404 Not Found", "8.0"), "v 0.0", kNoConnection, false},
        {"server error", H::Answer("500 Internal Server Error", "8.0"), "v 0.0", kNoConnection, false},
        {"huge number fits the label", H::Answer("200 OK", "3e38"), "v 3e+38", kDownload, true},
    };
}

void CheckAnswers()
{
    for (const AnswerCase& c : AnswerCases()) {
        SCOPED_TRACE(c.name);
        LoopbackHttp server(c.answer);
        const Shown shown = Check(server.Url());
        EXPECT_EQ(shown.latest, c.latest);
        EXPECT_EQ(shown.result, c.result);
        EXPECT_EQ(shown.downloadVisible, c.download);
        EXPECT_EQ(server.Requests().size(), 1);
    }
}

TEST(UpdateCheck, ShowsWhatTheVersionFileSays) { CheckAnswers(); }

TEST(UpdateCheck, ReadsAndWritesNumbersTheSameUnderACommaLocale)
{
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "no comma-decimal locale could be built (localedef, package locales)";
    CheckAnswers();
}

TEST(UpdateCheck, AsksForTheVersionFileWithTheProgramsName)
{
    LoopbackHttp server(LoopbackHttp::Answer("200 OK", "7.1"));
    Check(server.Url());
    ASSERT_EQ(server.Requests().size(), 1);
    const QByteArray head = server.Requests().front();
    EXPECT_TRUE(head.startsWith("GET /update/tessaline.txt HTTP/1.1\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("User-Agent: " + QByteArray::fromStdString(platform::ProgramBaseName()) + "\r\n"))
        << head.toStdString();
}

TEST(UpdateCheck, NoServerIsNoConnection)
{
    const Shown refused = Check(QString("http://127.0.0.1:%1/update/tessaline.txt").arg(LoopbackHttp::RefusedPort()),
                                 kShortTimeoutMs);
    EXPECT_EQ(refused.latest, "v 0.0");
    EXPECT_EQ(refused.result, kNoConnection);
    EXPECT_FALSE(refused.downloadVisible);

    const Shown badHost = Check("http://host.invalid/update/tessaline.txt", kShortTimeoutMs);
    EXPECT_EQ(badHost.result, kNoConnection);
}

TEST(UpdateCheck, ASilentServerTimesOut)
{
    LoopbackHttp server("", LoopbackHttp::Mode::Silent);
    const Shown shown = Check(server.Url(), kShortTimeoutMs);
    EXPECT_EQ(shown.latest, "v 0.0");
    EXPECT_EQ(shown.result, kNoConnection);
    EXPECT_EQ(server.Requests().size(), 1);
    // The limit, not some other failure, ended the wait.
    platform::HttpGetLimits limits;
    limits.timeoutMs = kShortTimeoutMs;
    EXPECT_EQ(platform::HttpGet(QUrl(server.Url()), "test", limits).status, platform::HttpGetStatus::TimedOut);
}

TEST(UpdateCheck, TheDefaultSourceIsTheBuildsHostWithTenSeconds)
{
    const UpdateSource source = UpdateSource::Default();
    EXPECT_EQ(source.versionFileUrl.toStdString(), update::VersionFileUrl());
    EXPECT_EQ(source.timeoutMs, 10000);
    EXPECT_TRUE(source.versionFileUrl.startsWith("http://"));
    EXPECT_TRUE(source.versionFileUrl.endsWith("/update/tessaline.txt"));
}

class AboutPageTest : public ::testing::Test {
protected:
    QStringList opened;
    void SetUp() override
    {
        platform::SetDesktopOpenHook([this](const QString& target) {
            opened << target;
            return true;
        });
    }
    void TearDown() override { platform::SetDesktopOpenHook({}); }
};

TEST_F(AboutPageTest, ShowsTheVersionLineAndTheMakersLinks)
{
    CAboutPage page;
    const auto text = [&](int id) { return static_cast<QLabel*>(platform::FindControl(&page, id))->text(); };
    EXPECT_EQ(text(CAboutPage::kVersionLine), "Quillmar Tessaline  -  Version: 7.1");
    EXPECT_EQ(text(CAboutPage::kNotice).toStdString(), update::MakerNotice());

    const QString home = QString::fromStdString(update::ProductPageUrl());
    EXPECT_TRUE(home.startsWith("http://") && home.endsWith("/tessa-line.html")) << home.toStdString();
    EXPECT_EQ(page.HomePageLink()->text(), home);
    EXPECT_EQ(page.HomePageLink()->GetUrl(), home);
    EXPECT_EQ(page.SupportLink()->text().toStdString(), update::SupportAddress());
    EXPECT_EQ(page.SupportLink()->GetUrl().toStdString(), "mailto:" + update::SupportAddress());

    page.SupportLink()->OnClicked();
    page.HomePageLink()->OnClicked();
    EXPECT_EQ(opened, QStringList({"mailto:" + QString::fromStdString(update::SupportAddress()), home}));
    EXPECT_TRUE(page.HomePageLink()->IsVisited());
}

TEST_F(AboutPageTest, HelpOpensTheHelpFileOrNothingWhenItIsMissing)
{
    const std::string folder = NewFolder("help");
    CAboutPage page;
    page.SetHelpFile(folder + "help.html");
    auto* help = static_cast<QPushButton*>(platform::FindControl(&page, CAboutPage::kHelp));
    help->click();
    EXPECT_TRUE(opened.isEmpty());
    WriteFile(folder + "help.html", "<html></html>");
    help->click();
    EXPECT_EQ(opened, QStringList({QString::fromStdString(folder + "help.html")}));
}

TEST_F(AboutPageTest, HelpLooksBesideTheProgram)
{
    // Without a test's file the page asks for help.html in the program's folder.
    CAboutPage page;
    static_cast<QPushButton*>(platform::FindControl(&page, CAboutPage::kHelp))->click();
    const std::string beside = CPathHelper().GetFileBesideProgram("help.html");
    if (CPathHelper().FileExists(beside))
        EXPECT_EQ(opened, QStringList({QString::fromStdString(beside)}));
    else
        EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AboutPageTest, CheckForUpdatesRunsTheDialogModallyOverThePagesWindow)
{
    LoopbackHttp server(LoopbackHttp::Answer("200 OK", "7.2"));
    QWidget window;
    auto* page = new CAboutPage(&window);
    page->SetUpdateSource(UpdateSource{server.Url(), kAnswerTimeoutMs});
    window.show();
    QString shownLatest;
    bool modalOverWindow = false;
    // Timers also run while the check waits: look until the dialog is up.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CUpdateDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        shownLatest = dialog->ControlText(CUpdateDialog::kLatestVersion);
        modalOverWindow = dialog->parentWidget() == &window && dialog->windowTitle() == "Check for new version";
        QTest::keyClick(dialog, Qt::Key_Return);  // the key filter of the page is not the dialog's
    });
    poll.start(10);
    static_cast<QPushButton*>(platform::FindControl(page, CAboutPage::kCheckForUpdates))->click();
    EXPECT_EQ(shownLatest, "v 7.2");
    EXPECT_TRUE(modalOverWindow);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

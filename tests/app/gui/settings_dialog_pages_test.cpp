// The settings dialog as the file-list and monitor pages open it: the
// defaults through the settings file, list rows through the item record.
#include "app/core/settings_file.h"
#include "app/gui/monitor_page.h"
#include "app/gui/settings_dialog.h"
#include "tests/app/gui/file_list_page_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>

using namespace listpagetest;
using namespace settings_ids;

namespace {

// What the user does in the settings dialog that a page opens next, and the
// caption it showed.
class DialogHand {
public:
    // Create the hand before the click that opens the dialog: the timer fires inside the dialog's
    // event loop, where the test body cannot act. The act has to close the dialog itself, by
    // pressing 1 (OK) or 2 (Cancel).
    explicit DialogHand(std::function<void(CSettingsDialog&)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<CSettingsDialog*>(QApplication::activeModalWidget());
            // Not up yet, so the next tick tries again.
            if (!d || !d->isVisible())
                return;
            // Stopping first makes each hand act once, even if the act runs events of its own. A
            // second dialog needs a second hand.
            m_timer.stop();
            m_caption = d->windowTitle();
            m_act(*d);
        });
        m_timer.start();
    }
    // Stays empty if no dialog came up, so comparing the caption also proves that one was shown.
    QString Caption() const { return m_caption; }

private:
    std::function<void(CSettingsDialog&)> m_act;
    QTimer m_timer;
    QString m_caption;
};

// Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by hand.
// The text must match an entry exactly, since findText gives -1 otherwise.
void Choose(CSettingsDialog& d, int id, const QString& text)
{
    auto* box = qobject_cast<QComboBox*>(d.Control(id));
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void Press(CSettingsDialog& d, int id) { qobject_cast<QAbstractButton*>(d.Control(id))->click(); }

class SettingsFromThePagesTest : public PageFixture {};

}  // namespace

TEST_F(SettingsFromThePagesTest, ListSettingsStoreTheDefaultsAndReachEveryRow)
{
    ShowPage();
    AddAndWait({Fixture("text3.pdf"), Fixture("text.pdf")});
    ASSERT_EQ(RowTexts(0)[2], "All Pages");

    DialogHand cancel([](CSettingsDialog& d) {
        Press(d, kOddPages);
        Press(d, 2);
    });
    Button(CFileListPage::kSettings)->click();
    WaitForCounting();
    EXPECT_EQ(cancel.Caption(), "Default Settings");
    EXPECT_EQ(RowTexts(0)[2], "All Pages") << "Cancel changes no row";
    // Cancel must leave the file alone too: the key is absent, not merely unchanged.
    EXPECT_EQ(testsupport::ReadFileText(theApp.m_szSettingsPath).find("selPages"), std::string::npos);

    DialogHand ok([](CSettingsDialog& d) {
        Press(d, kOddPages);
        Choose(d, kColors, "2 black/white (1bits)");
        Press(d, 1);
    });
    Button(CFileListPage::kSettings)->click();
    WaitForCounting();
    const CSettingsFile settings(theApp.m_szSettingsPath);
    // "Odd Pages" is stored as 2. Compression is checked as 4 although the act never touches it
    // directly.
    EXPECT_EQ(settings.GetText("selPages", ""), "2");
    EXPECT_EQ(settings.GetText("compression", ""), "4");
    EXPECT_EQ(page->Defaults().selPages, 2);
    EXPECT_EQ(page->Defaults().scolor, "2 black/white (1bits)");
    // Both rows were added before the dialog opened and neither was selected, so new defaults also
    // reach existing rows.
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(RowTexts(row)[2], "Odd Pages") << row;
        EXPECT_EQ(page->Items()[static_cast<size_t>(row)].compression, 4) << row;
    }
}

TEST_F(SettingsFromThePagesTest, EditItemGivesTheSelectedRowsWhatTheDialogShowedForTheFirst)
{
    ShowPage();
    const std::string a = CopyFixture("text3.pdf", "a.pdf");
    const std::string b = CopyFixture("text.pdf", "b.pdf");
    const std::string c = CopyFixture("text3.pdf", "c.pdf");
    AddAndWait({QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(c)});
    // The selection skips row 1, which must keep "All Pages".
    Select({0, 2});

    DialogHand edit([](CSettingsDialog& d) {
        Press(d, kRangePages);
        qobject_cast<QLineEdit*>(d.Control(kRangeEdit))->setText("2-3");
        Press(d, 1);
    });
    Button(CFileListPage::kEditItem)->click();
    WaitForCounting();
    // The caption joins the paths of the first and last selected rows with three dots.
    EXPECT_EQ(edit.Caption(), QString::fromStdString("Settings - " + a + "..." + c));
    EXPECT_EQ(Column(2), QStringList({"2-3", "All Pages", "2-3"}));
    // Row 2 takes the page range set in the dialog but must keep its own path, or it would convert
    // the first row's file.
    EXPECT_EQ(page->Items()[2].path, c);
    EXPECT_EQ(page->Items()[2].pagecustom, "2-3");
    EXPECT_EQ(theApp.m_EditOptions.path, "") << "the dialog never writes a row's path";
    EXPECT_EQ(testsupport::ReadFileText(theApp.m_szSettingsPath).find("pagecustom"), std::string::npos) << "rows only";
}

TEST_F(SettingsFromThePagesTest, MonitorSettingsStoreTheDefaultsAndTellTheList)
{
    CMonitorPage monitor;
    monitor.show();
    DialogHand ok([](CSettingsDialog& d) {
        Choose(d, kYDpi, "300");
        Press(d, 1);
    });
    qobject_cast<QAbstractButton*>(platform::FindControl(&monitor, CMonitorPage::kSettings))->click();
    EXPECT_EQ(ok.Caption(), "Default Settings");
    const CSettingsFile settings(theApp.m_szSettingsPath);
    EXPECT_EQ(settings.GetText("ydpi", ""), "300");
    // Besides the value itself, OK on the monitor page sets the isSet key in the shared file.
    EXPECT_EQ(settings.GetInt("isSet", 0), 1);
    // The monitor's options in memory must match the file without the page being shown again.
    EXPECT_EQ(monitor.Options().ydpi, 300);
}

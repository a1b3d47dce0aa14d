// The file-list page offscreen with the real engine on the fixture PDFs:
// adding by function and by drop, the column texts, the row commands with
// their questions and keys, the context menu, item and default settings, and
// the output-folder settings.
#include "app/core/app_state.h"
#include "app/core/settings_file.h"
#include "app/gui/file_list_page.h"
#include "controls/progress_list.h"
#include "tests/app/gui/file_list_page_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace listpagetest;

class FileListPageTest : public PageFixture {};

TEST_F(FileListPageTest, AddsPdfsWithTheirTextsAndSkipsWhatDoesNotOpen)
{
    BusyRecorder busy;
    ShowPage();
    AddAndWait({Fixture("text.pdf"), Fixture("enc-user-rc4.pdf"), Fixture("damaged.pdf"), Fixture("notpdf.pdf"),
                Fixture("missing.pdf")});
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Header(), "PDF Files (2)");
    EXPECT_EQ(RowTexts(0), QStringList({Fixture("text.pdf"), "1", "All Pages", "text0001~text0001.tif", "-"}));
    EXPECT_EQ(RowTexts(1), QStringList({Fixture("enc-user-rc4.pdf"), "Restricted", "All Pages", "", "-"}));
    EXPECT_EQ(page->Items()[1].pageCount, -4);
    EXPECT_EQ(busy.states, (std::vector<int>{1, 0}));
    EXPECT_TRUE(Button(CFileListPage::kConvert)->isEnabled());
    EXPECT_EQ(page->SelectedRows(), std::vector<int>{1});  // the last added row

    // A drop: regular files only, no extension test; a folder is not walked.
    const std::string dropped = CopyFixture("text3.pdf", "three.PDF");
    Drop({dropped, Fixture("notpdf.pdf").toStdString(), folder});
    WaitForCounting();
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(RowTexts(2), QStringList({QString::fromStdString(dropped), "3", "All Pages", "three0001~three0003.tif", "-"}));

    // The same file twice gives two rows.
    AddAndWait({Fixture("text.pdf")});
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(page->Items().size(), 4u);
}

TEST_F(FileListPageTest, ColumnsHoldTheirLongestTextsAndThePathsTakeTheRest)
{
    ShowPage();
    AddAndWait({Fixture("text.pdf"), Fixture("enc-user-rc4.pdf")});
    QTest::qWait(10);
    CProgressListCtrl* list = page->List();
    const QFontMetrics metrics = list->fontMetrics();
    const struct {
        int column;
        const char* text;
    } longest[] = {{1, "Restricted"}, {4, "Completed"}, {4, "Path too long"}, {4, "Aborted"}, {4, "Failed"}};
    for (const auto& cell : longest)
        EXPECT_GT(list->columnWidth(cell.column), metrics.horizontalAdvance(QString::fromLatin1(cell.text))) << cell.text;
    EXPECT_GE(list->columnWidth(2), 80);
    EXPECT_GE(list->columnWidth(3), 150);
    int total = 0;
    for (int column = 0; column < 5; ++column)
        total += list->columnWidth(column);
    EXPECT_EQ(total, list->viewport()->width());
    EXPECT_GE(list->columnWidth(0), 60);
}

TEST_F(FileListPageTest, AddFolderTakesItsPdfsByNameBeforeThoseOfSubfolders)
{
    ShowPage();
    const std::string tree = folder + "tree/";
    mkdir(tree.c_str(), 0700);
    mkdir((tree + "sub").c_str(), 0700);
    CopyFixture("text3.pdf", "tree/b.pdf");
    CopyFixture("text.pdf", "tree/A.PDF");
    CopyFixture("text.pdf", "tree/sub/c.pdf");
    CopyFixture("text.pdf", "tree/report.pdf.txt");
    page->AddFolder(QString::fromStdString(tree), true);
    WaitForCounting();
    EXPECT_EQ(Column(0), QStringList({QString::fromStdString(tree + "A.PDF"), QString::fromStdString(tree + "b.pdf"),
                                      QString::fromStdString(tree + "sub/c.pdf")}));
}

TEST_F(FileListPageTest, AddDialogsStartInTheRememberedFoldersAndKeepTheChoice)
{
    ShowPage();
    const std::string in = folder + "in/";
    mkdir(in.c_str(), 0700);
    mkdir((in + "sub").c_str(), 0700);
    CopyFixture("text.pdf", "in/a.pdf");
    CopyFixture("text3.pdf", "in/sub/b.pdf");
    CSettingsFile settings(theApp.m_szSettingsPath);
    settings.WriteText("OpenFile", in + "sub/");
    settings.WriteText("openDir", in);
    settings.WriteInt("subdir", 1);

    struct Seen {
        QString title, folder;
        QStringList filters;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
    } seen;
    const auto look = [&seen](QFileDialog* d) {
        seen = {d->windowTitle(), d->directory().absolutePath() + "/", d->nameFilters(), d->fileMode()};
    };

    // Cancel adds nothing and remembers nothing.
    InNextFileDialog(page.get(), [&](QFileDialog* d) {
        look(d);
        d->reject();
    });
    page->OnAddFiles();
    EXPECT_EQ(seen.title, "Tessaline");
    EXPECT_EQ(seen.folder.toStdString(), in + "sub/");
    EXPECT_EQ(seen.filters, QStringList({"PDF Files (*.pdf)", "All Files (*)"}));
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Header(), "PDF Files (0)");

    InNextFileDialog(page.get(), [&](QFileDialog* d) {
        ChooseFile(d, in + "a.pdf");
    });
    page->OnAddFiles();
    WaitForCounting();
    EXPECT_EQ(Column(0), QStringList({QString::fromStdString(in + "a.pdf")}));
    EXPECT_EQ(settings.Get(keys::OpenFile), in);

    // Add Folder: the picker opens on openDir with the box as subdir left
    // it; the box unticked adds the folder's own PDFs only and is kept.
    bool boxTicked = false;
    InNextFileDialog(page.get(), [&](QFileDialog* d) {
        look(d);
        auto* box = d->findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
        boxTicked = box->isChecked();
        box->setChecked(false);
        static_cast<QDialog*>(d)->accept();
    });
    page->OnAddFolder();
    WaitForCounting();
    EXPECT_EQ(seen.title, "Please Select Folder");
    EXPECT_EQ(seen.folder.toStdString(), in);
    EXPECT_TRUE(boxTicked);
    EXPECT_EQ(Column(0), QStringList({QString::fromStdString(in + "a.pdf"), QString::fromStdString(in + "a.pdf")}));
    EXPECT_EQ(settings.Get(keys::subdir), 0);
    EXPECT_EQ(platform::WithTrailingSlash(settings.Get(keys::openDir)), in);
}

TEST_F(FileListPageTest, BrowseSetsTheDestinationWithItsSlashAndCancelKeepsIt)
{
    ShowPage();
    const std::string chosen = folder + "dest";
    mkdir(chosen.c_str(), 0700);
    const QString before = Edit(CFileListPage::kDestination)->text();
    QString title;
    InNextFileDialog(page.get(), [&](QFileDialog* d) {
        title = d->windowTitle();
        d->reject();
    });
    page->OnBrowseOutput();
    EXPECT_EQ(title, "Please choose destination folder:");
    EXPECT_EQ(Edit(CFileListPage::kDestination)->text(), before);

    InNextFileDialog(page.get(), [&](QFileDialog* d) {
        d->setDirectory(QString::fromStdString(folder));
        ChooseFile(d, chosen);
    });
    page->OnBrowseOutput();
    EXPECT_EQ(Edit(CFileListPage::kDestination)->text().toStdString(), chosen + "/");
    // The settings file gets it when the page is hidden.
    EXPECT_NE(CSettingsFile(theApp.m_szSettingsPath).Get(keys::output), chosen + "/");
    page->hide();
    EXPECT_EQ(CSettingsFile(theApp.m_szSettingsPath).Get(keys::output), chosen + "/");
}

TEST_F(FileListPageTest, RemoveClearAndMovesKeepRowsAndRecordsInStep)
{
    ShowPage();
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << QString::fromStdString(CopyFixture("text.pdf", "f" + std::to_string(i) + ".pdf"));
    AddAndWait(files);
    ASSERT_EQ(Rows(), 5);

    Select({2, 3});
    page->OnMoveUp();
    EXPECT_EQ(Names(), "f0 f2 f3 f1 f4");
    EXPECT_EQ(RecordNames(), "f0 f2 f3 f1 f4");
    EXPECT_EQ(page->SelectedRows(), (std::vector<int>{1, 2}));
    Select({0, 3});
    page->OnMoveUp();  // row 0 among them: nothing moves
    EXPECT_EQ(Names(), "f0 f2 f3 f1 f4");
    Select({4});
    page->OnMoveDown();
    EXPECT_EQ(Names(), "f0 f2 f3 f1 f4");
    page->OnMoveUp();
    EXPECT_EQ(RecordNames(), "f0 f2 f3 f4 f1");

    // Two rows ask; Cancel keeps them, OK removes them and selects the row above.
    answer = QMessageBox::Cancel;
    Select({1, 3});
    page->OnRemove();
    EXPECT_EQ(Rows(), 5);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Are you sure to delete selected item(s)?");
    EXPECT_EQ(asked[0].icon, QMessageBox::Warning);
    answer = QMessageBox::Ok;
    page->OnRemove();
    EXPECT_EQ(RecordNames(), "f0 f3 f1");
    EXPECT_EQ(Names(), "f0 f3 f1");
    EXPECT_EQ(page->SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(Header(), "PDF Files (3)");

    // One row asks nothing; after row 0 the new row 0 is selected.
    asked.clear();
    Select({0});
    page->OnRemove();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Names(), "f3 f1");
    EXPECT_EQ(page->SelectedRows(), std::vector<int>{0});

    answer = QMessageBox::Cancel;
    page->OnMenuClearAll();
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(asked.back().text, "Are you sure to clear all items?");
    answer = QMessageBox::Ok;
    page->OnMenuClearAll();
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(page->Items().empty());
    EXPECT_EQ(Header(), "PDF Files (0)");
    for (int id : {CFileListPage::kConvert, CFileListPage::kRemove, CFileListPage::kUp, CFileListPage::kDown,
                   CFileListPage::kEditItem})
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    const size_t asks = asked.size();
    page->OnMenuClearAll();  // empty: no question
    EXPECT_EQ(asked.size(), asks);
}

TEST_F(FileListPageTest, KeysSelectAllDeleteAndSwallowArrowsEnterAndEscape)
{
    ShowPage();
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << QString::fromStdString(CopyFixture("text.pdf", "k" + std::to_string(i) + ".pdf"));
    AddAndWait(files);
    CProgressListCtrl* list = page->List();
    list->setFocus();
    QApplication::setActiveWindow(page.get());
    Select({1});

    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(list, key);
    EXPECT_EQ(page->SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(Rows(), 3);

    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(page->SelectedRows(), (std::vector<int>{0, 1, 2}));
    answer = QMessageBox::Cancel;
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(asked.size(), 1u);
    answer = QMessageBox::Ok;
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(FileListPageTest, ContextMenuOffersWhatTheListAllows)
{
    ShowPage();
    auto entries = [this] {
        std::unique_ptr<QMenu> menu(page->BuildContextMenu());
        QStringList shown;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                shown << "-";
            else
                shown << (action->isEnabled() ? "" : "~") + action->text();
        }
        return shown.join("|");
    };
    EXPECT_EQ(entries(), "Add Files(s)...|Add Folder...|-|~Remove                          Del|~Clear All|-|~Up|"
                         "~Down|-|~Select All                  Ctrl+A|-|~Open Source File|~Open Output Folder|-|"
                         "~Edit Item");
    AddAndWait({Fixture("text.pdf")});
    page->List()->clearSelection();
    EXPECT_EQ(entries(), "Add Files(s)...|Add Folder...|-|~Remove                          Del|Clear All|-|~Up|"
                         "~Down|-|Select All                  Ctrl+A|-|~Open Source File|~Open Output Folder|-|"
                         "~Edit Item");
    Select({0});
    EXPECT_EQ(entries(), "Add Files(s)...|Add Folder...|-|Remove                          Del|Clear All|-|Up|"
                         "Down|-|Select All                  Ctrl+A|-|Open Source File|Open Output Folder|-|"
                         "Edit Item");

    QStringList opened;
    auto previous = platform::SetDesktopOpenHook([&](const QString& target) {
        opened << target;
        return true;
    });
    page->OnMenuOpenSourceFile();
    page->OnMenuOpenOutputFolder();  // beside the source
    // A double click on a row opens its PDF; with the destination chosen,
    // Open Output Folder and the Open button open the destination.
    CProgressListCtrl* list = page->List();
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    static_cast<QRadioButton*>(platform::FindControl(page.get(), CFileListPage::kDestinationFolder))->click();
    page->OnMenuOpenOutputFolder();
    Button(CFileListPage::kOpen)->click();
    platform::SetDesktopOpenHook(previous);
    const QString destination = Edit(CFileListPage::kDestination)->text();
    EXPECT_EQ(opened, QStringList({Fixture("text.pdf"), QString(TESS_FIXTURE_DIR) + "/", Fixture("text.pdf"),
                                   destination, destination}));
}

TEST_F(FileListPageTest, EditItemGivesTheSelectedRowsTheSameSettings)
{
    ShowPage();
    const std::string a = CopyFixture("text3.pdf", "a.pdf");
    const std::string b = CopyFixture("text.pdf", "b.pdf");
    const std::string c = CopyFixture("text3.pdf", "c.pdf");
    AddAndWait({QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(c)});

    std::vector<EditorCall> calls;
    auto previous = CFileListPage::SetSettingsEditor([&](QWidget*, const ConversionOptions& options,
                                                         const QString& caption, int mode) {
        calls.push_back({options, caption, mode});
        theApp.m_EditOptions = options;
        theApp.m_EditOptions.path.clear();
        theApp.m_EditOptions.pageCount = 0;
        theApp.m_EditOptions.rename = 1;
        theApp.m_EditOptions.pattern = "$F-###";
        theApp.m_EditOptions.counter = 7;
        return true;
    });
    Select({0, 2});
    page->OnEditItem();
    WaitForCounting();
    CFileListPage::SetSettingsEditor(previous);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, 1);
    EXPECT_EQ(calls[0].caption, QString::fromStdString("Settings - " + a + "..." + c));
    EXPECT_EQ(calls[0].options.path, a);  // the first selected row's record
    EXPECT_EQ(Column(3), QStringList({"a-007~a-009.tif", "b0001~b0001.tif", "c-007~c-009.tif"}));
    EXPECT_EQ(page->Items()[2].path, c);
    EXPECT_EQ(page->Items()[2].pageCount, 3);
    EXPECT_EQ(page->Items()[1].rename, 0);
}

TEST_F(FileListPageTest, RightPasswordThroughEditItemTurnsRestrictedIntoPages)
{
    ShowPage();
    AddAndWait({Fixture("enc-user-rc4.pdf")});
    ASSERT_EQ(RowTexts(0)[1], "Restricted");
    auto previous = CFileListPage::SetSettingsEditor([](QWidget*, const ConversionOptions& options, const QString&, int) {
        theApp.m_EditOptions = options;
        theApp.m_EditOptions.password = "user";
        return true;
    });
    Select({0});
    page->OnEditItem();
    WaitForCounting();
    CFileListPage::SetSettingsEditor(previous);
    EXPECT_EQ(RowTexts(0), QStringList({Fixture("enc-user-rc4.pdf"), "1", "All Pages", "enc-user-rc40001~enc-user-rc40001.tif", "-"}));
}

TEST_F(FileListPageTest, DefaultSettingsReachEveryRowAndReplaceItemSettings)
{
    ShowPage();
    const std::string gone = CopyFixture("text.pdf", "gone.pdf");
    AddAndWait({Fixture("text3.pdf"), QString::fromStdString(gone)});
    unlink(gone.c_str());
    auto itemEditor = CFileListPage::SetSettingsEditor([](QWidget*, const ConversionOptions& options, const QString&, int) {
        theApp.m_EditOptions = options;
        theApp.m_EditOptions.rename = 1;
        return true;
    });
    Select({0});
    page->OnEditItem();
    WaitForCounting();
    CFileListPage::SetSettingsEditor(itemEditor);
    ASSERT_EQ(RowTexts(0)[3], "text30000~text30002.tif");

    int editorMode = -1;
    QString editorCaption;
    auto previous = CFileListPage::SetSettingsEditor([&](QWidget*, const ConversionOptions&, const QString& caption, int mode) {
        editorMode = mode;
        editorCaption = caption;
        CSettingsFile settings(theApp.m_szSettingsPath);
        settings.WriteInt("selPages", 2);
        return true;
    });
    page->OnSettings();
    WaitForCounting();
    CFileListPage::SetSettingsEditor(previous);
    EXPECT_EQ(editorMode, 0);
    EXPECT_EQ(editorCaption, "Default Settings");
    EXPECT_EQ(RowTexts(0), QStringList({Fixture("text3.pdf"), "3", "Odd Pages", "text30001~text30002.tif", "-"}));
    // A file deleted after it was added shows the engine's code and no preview.
    EXPECT_EQ(RowTexts(1).mid(1), QStringList({"-2", "Odd Pages", "", "-"}));
    EXPECT_EQ(page->Defaults().selPages, 2);
}

TEST_F(FileListPageTest, ChangedDefaultsReachTheRowsOnceOnTheNextShow)
{
    ShowPage();
    AddAndWait({Fixture("text3.pdf")});
    CSettingsFile settings(theApp.m_szSettingsPath);
    settings.WriteInt("selPages", 3);
    MarkDefaultsChanged(settings);
    page->hide();
    page->show();
    WaitForCounting();
    EXPECT_EQ(RowTexts(0)[2], "First Page");
    EXPECT_EQ(settings.Get(keys::isSet), 0);

    settings.WriteInt("selPages", 4);
    page->hide();
    page->show();  // isSet is 0: the rows keep their settings
    EXPECT_FALSE(page->IsCounting());
    EXPECT_EQ(RowTexts(0)[2], "First Page");
}

TEST_F(FileListPageTest, OutputFolderSettingsAreReadOnFirstShowAndSavedOnHideAndAtTheEnd)
{
    CSettingsFile settings(theApp.m_szSettingsPath);
    page->hide();  // never shown: nothing is written
    EXPECT_EQ(settings.GetText("outMode", "none"), "none");

    ShowPage();
    const std::string defaultFolder = std::string(getenv("HOME")) + "/Quillmar/Tessaline/";
    EXPECT_EQ(Edit(CFileListPage::kDestination)->text().toStdString(), defaultFolder);
    EXPECT_TRUE(platform::IsFolder(defaultFolder));
    EXPECT_FALSE(Edit(CFileListPage::kDestination)->isEnabled());  // beside the source
    EXPECT_EQ(settings.GetText("output", "none"), "none");
    page->hide();
    EXPECT_EQ(settings.Get(keys::output), defaultFolder);
    EXPECT_EQ(settings.Get(keys::outMode), 0);

    settings.WriteInt("outMode", 7);  // read on the first show only
    static_cast<QRadioButton*>(platform::FindControl(page.get(), CFileListPage::kDestinationFolder))->click();
    EXPECT_TRUE(Edit(CFileListPage::kDestination)->isEnabled());
    page->show();
    page->hide();
    EXPECT_EQ(settings.Get(keys::outMode), 1);

    // The page's end saves too, without a hide.
    static_cast<QRadioButton*>(platform::FindControl(page.get(), CFileListPage::kSameFolder))->click();
    page.reset();
    EXPECT_EQ(settings.Get(keys::outMode), 0);

    // A later page starts from what was saved; an outMode out of range is 0.
    settings.WriteInt("outMode", 7);
    settings.WriteText("output", folder);
    page = std::make_unique<CFileListPage>();
    ShowPage();
    EXPECT_EQ(Edit(CFileListPage::kDestination)->text().toStdString(), folder);
    EXPECT_TRUE(static_cast<QRadioButton*>(platform::FindControl(page.get(), CFileListPage::kSameFolder))->isChecked());
}

}  // namespace

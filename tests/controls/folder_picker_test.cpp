/*
 * Opens a folder picker and plays its user from inside the dialog's own event loop, then checks
 * what the picker kept. A browsing test passes a callback to BrowseWith; the callback changes
 * controls, calls setters or resizes, and ends by accepting or rejecting, which lets Browse
 * return. What was confirmed is read from the picker afterwards, since the dialog is gone by then.
 */
#include "controls/folder_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `inside` once the picker's dialog is up, then browses.
bool BrowseWith(CFolderPicker& picker, std::function<void(QFileDialog*)> inside)
{
    // The timer has to be queued before Browse, which does not return until the dialog closes.
    // With a delay of 0 it fires as soon as an event loop runs, which here is the dialog's.
    QTimer::singleShot(0, [&picker, inside] {
        QFileDialog* dialog = picker.BrowserWindow();
        if (!dialog) {
            ADD_FAILURE() << "no dialog while browsing";
            return;
        }
        inside(dialog);
    });
    return picker.Browse();
}

struct Folders {
    QTemporaryDir root;
    QString sub;
    Folders()
    {
        QDir(root.path()).mkdir("pdfs");
        sub = QDir(root.path()).filePath("pdfs");
    }
};

TEST(FolderPicker, ConstructionDefaultsAndVariants)
{
    CFolderPicker a(nullptr, 2, "Please Select Folder", "/tmp", true, 0, 0);
    // A flags argument of 0 selects the default 0x273, while a nonzero one such as the 0x41 below
    // is kept as given.
    EXPECT_EQ(a.GetFlags(), 0x273u);
    EXPECT_EQ(a.GetVariant(), CFolderPicker::kSubfolderVariant);
    EXPECT_EQ(a.GetIncludeSubfolders(), 1);
    EXPECT_TRUE(a.GetFolderPath().isEmpty());
    for (int variant : {0, 1, 3})
        EXPECT_EQ(CFolderPicker(nullptr, variant, "", "", false, 0, 0x41).GetVariant(), CFolderPicker::kFilterVariant)
            << variant;
    EXPECT_EQ(CFolderPicker(nullptr, 1, "", "", false, 0, 0x41).GetFlags(), 0x41u);
    EXPECT_EQ(CFolderPicker::FilterNames().size(), 64);
    EXPECT_EQ(CFolderPicker::FilterNames().front(), "All Support");
    EXPECT_EQ(CFolderPicker::FilterNames().back(), "XWD");
}

TEST(FolderPicker, AcceptGivesTheFolderAndTheCheckBoxAsItWasLeft)
{
    Folders f;
    CFolderPicker picker(nullptr, 2, "Please Select Folder", f.root.path(), true);
    bool initiallyChecked = false;
    QString text;
    const bool ok = BrowseWith(picker, [&](QFileDialog* dialog) {
        QCheckBox* box = picker.SubfolderCheckBox();
        ASSERT_NE(box, nullptr);
        initiallyChecked = box->isChecked();
        text = box->text();
        EXPECT_EQ(picker.FilterList(), nullptr) << "the subfolder variant has no filter list";
        box->setChecked(false);
        picker.SetSelection(f.sub);
        // QFileDialog makes accept() protected, so the call goes through QDialog, where it is
        // public; being virtual, it still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(initiallyChecked);
    EXPECT_EQ(text, " Include Subfolder");
    // Comparing as QDir ignores spelling differences such as a trailing slash.
    EXPECT_EQ(QDir(picker.GetFolderPath()), QDir(f.sub));
    EXPECT_EQ(picker.GetIncludeSubfolders(), 0);
    EXPECT_EQ(picker.BrowserWindow(), nullptr);
}

TEST(FolderPicker, CancelAnswersFalseAndKeepsTheOptions)
{
    Folders f;
    CFolderPicker picker(nullptr, 2, "Please Select Folder", f.root.path(), false);
    const bool ok = BrowseWith(picker, [&](QFileDialog* dialog) {
        EXPECT_FALSE(picker.SubfolderCheckBox()->isChecked());
        picker.SubfolderCheckBox()->setChecked(true);
        dialog->reject();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(picker.GetIncludeSubfolders(), 0) << "read only when confirmed";
}

TEST(FolderPicker, SettersChangeNothingDuringABrowse)
{
    Folders f;
    CFolderPicker picker(nullptr, 2, "", f.root.path(), false);
    // The title, folder and flags set here are read back after Browse and must still be the
    // constructor's; a later SetTitle shows that the block ends with the browse.
    BrowseWith(picker, [&](QFileDialog* dialog) {
        EXPECT_TRUE(dialog->windowTitle().isEmpty());
        picker.SetTitle("Other");
        picker.SetInitialFolder("/");
        picker.SetFlags(1);
        picker.SetRoot("/");
        picker.SetOwner(dialog);
        dialog->reject();
    });
    EXPECT_TRUE(picker.GetTitle().isEmpty());
    EXPECT_EQ(picker.GetInitialFolder(), f.root.path());
    EXPECT_EQ(picker.GetFlags(), 0x273u);
    picker.SetTitle("Now");
    EXPECT_EQ(picker.GetTitle(), "Now");
}

TEST(FolderPicker, AddedControlsFollowTheBottomRightCorner)
{
    Folders f;
    // Variant 1 has the check box and the filter list, variant 2 the check box only, so list is
    // null there.
    for (int variant : {1, 2}) {
        CFolderPicker picker(nullptr, variant, "Please Select Folder", f.root.path(), false, 6);
        int chosenIndex = -1;
        const bool ok = BrowseWith(picker, [&](QFileDialog* dialog) {
            QCheckBox* box = picker.SubfolderCheckBox();
            QComboBox* list = picker.FilterList();
            for (QSize size : {QSize(640, 480), QSize(900, 700), QSize(700, 520)}) {
                dialog->resize(size);
                // The controls may be moved by a later event, so the check polls for up to 5
                // seconds. bottom() and right() name the last pixel inside, hence the + 1: at 640
                // x 480 the box ends at 425 and the list at 617.
                const bool followed = QTest::qWaitFor([&] {
                    return box->geometry().bottom() + 1 == size.height() - 55 &&
                           (!list || list->geometry().right() + 1 == size.width() - 23);
                }, 5000);
                EXPECT_TRUE(followed) << "variant " << variant << " at " << size.width() << " x " << size.height()
                                      << ": box bottom " << box->geometry().bottom() + 1;
                EXPECT_EQ(box->x(), 17) << "the check box never moves sideways";
                EXPECT_EQ(box->size(), QSize(160, 21));
                if (list) {
                    EXPECT_EQ(list->geometry().bottom() + 1, size.height() - 55);
                    EXPECT_EQ(list->size(), QSize(74, 21));
                }
            }
            if (list) {
                EXPECT_EQ(list->count(), 64);
                EXPECT_EQ(list->currentIndex(), 6);
                list->setCurrentIndex(11);
            }
            static_cast<QDialog*>(dialog)->accept();
        });
        chosenIndex = picker.GetFilterIndex();
        EXPECT_TRUE(ok);
        EXPECT_EQ(chosenIndex, variant == 1 ? 11 : 6) << "the subfolder variant leaves the index alone";
    }
}

}  // namespace

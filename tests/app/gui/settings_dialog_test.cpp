/*
 * Drives the real settings dialog through its own widgets and checks what is shown, enabled,
 * selected and stored. A test builds an options record, opens the dialog on it, acts as a user
 * would with clicks, keys and list choices, then reads the widgets, the settings file or
 * theApp.m_EditOptions. Widgets are found by control id, and the larger expectations come from
 * tables indexed by type and colour position. theApp and the message box hook are process-wide, so
 * the fixture sets them before a test and puts back the hook and the output type code afterwards.
 */
#include "app/core/app_state.h"
#include "app/core/settings_file.h"
#include "app/gui/settings_dialog.h"
#include "app/gui/spin_buttons.h"
#include "engine/pdfconv.h"
#include "platform/core/data_protection.h"
#include "platform/gui/user_feedback.h"
#include "tests/app/settings_dialog_expectations.h"
#include "tests/platform/scratch_home.h"
#include "tests/support/file_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace settings_ids;

namespace {

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name goes into the folder, so no two tests of this fixture share a
        // Settings.ini. The file itself is not created here, which lets a test prove with access()
        // that nothing was stored.
        folder = scratch::Root() + "/dialog-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        mkdir(folder.c_str(), 0700);
        path = folder + "Settings.ini";
        theApp.m_szSettingsPath = path;
        theApp.m_EditOptions = ConversionOptions{};
        // The hook records the request and answers Ok at once; a real modal box would block the
        // test. It captures this, so it must be removed before the fixture goes away.
        platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& r) {
            messages.push_back(r);
            return QMessageBox::Ok;
        });
    }

    void TearDown() override
    {
        platform::SetMessageBoxHook({});
        // Open leaves its type code in theApp, and the next test must not inherit it.
        theApp.m_nOutputTypeCode = 0;
    }

    // With no file at path this yields the built-in values. A test that wants stored ones writes
    // the file first.
    ConversionOptions Defaults(int code = kOutputTypeTif) const
    {
        return LoadConversionDefaults(CSettingsFile(path), DefaultsOwner::FileList, code);
    }

    std::unique_ptr<CSettingsDialog> Open(const ConversionOptions& o, int code = kOutputTypeTif,
                                          int mode = kSettingsModeFile, const std::string& caption = "Default Settings")
    {
        // The type code is set before the dialog is built because it decides the type list: one
        // entry for kOutputTypeTif, 52 for kOutputTypeAny.
        theApp.m_nOutputTypeCode = code;
        auto d = std::make_unique<CSettingsDialog>();
        d->SetOptions(o, caption, mode);
        // The dialog has to be shown, since Qt reports isVisible() as false for the children of a
        // hidden window. Activating it lets the edits take keyboard focus.
        d->show();
        QApplication::setActiveWindow(d.get());
        return d;
    }

    std::string FileText() const { return testsupport::ReadFileText(path); }

    std::string folder;
    std::string path;
    std::vector<platform::MessageBoxRequest> messages;
};

// A missing id and a widget of another class both give null here; the recorded failure names the
// id before the caller uses the pointer.
template <typename T>
T* Get(const CSettingsDialog& d, int id)
{
    T* w = qobject_cast<T*>(d.Control(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

QAbstractButton* Radio(const CSettingsDialog& d, int code) { return Get<QAbstractButton>(d, kCompressionRadios[code]); }

// The user picks an entry of a drop-down list.
void Choose(QComboBox* box, int index)
{
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user, so the signal is sent by hand afterwards.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Real mouse events run the button's exclusive group and its clicked signal. In the tests below id
// 1 accepts the dialog and id 2 cancels it.
void Click(const CSettingsDialog& d, int id) { QTest::mouseClick(Get<QAbstractButton>(d, id), Qt::LeftButton); }

// The state argument is a QWidget getter such as isVisible or isEnabled. Letters are appended in
// the order of the compression codes, not of the screen, so "NLJP" means that exactly those four
// radios are in that state.
std::string Radios(const CSettingsDialog& d, bool (QWidget::*state)() const)
{
    std::string letters;
    for (int code = 0; code < 8; ++code) {
        if ((Radio(d, code)->*state)())
            letters += expect::kCompressionLetters[code];
    }
    return letters;
}

// Gives -1 when no radio is checked, which cannot be mistaken for a code from 0 to 7.
int CheckedCompression(const CSettingsDialog& d)
{
    for (int code = 0; code < 8; ++code) {
        if (Radio(d, code)->isChecked())
            return code;
    }
    return -1;
}

std::vector<std::string> Items(const QComboBox* box)
{
    std::vector<std::string> items;
    for (int k = 0; k < box->count(); ++k)
        items.push_back(box->itemText(k).toStdString());
    return items;
}

}  // namespace

// The rows of the type and colour tables as the real widgets show them.
TEST_F(SettingsDialogTest, SampleTypesOnTheWidgets)
{
    auto d = Open(Defaults(kOutputTypeAny), kOutputTypeAny);
    auto* types = Get<QComboBox>(*d, kType);
    auto* colors = Get<QComboBox>(*d, kColors);
    // The position of a name in the list also indexes expect::kTypes below, so list and table must
    // have the same order and length.
    ASSERT_EQ(types->count(), 52);
    for (const char* name : {"TIF", "GIF", "MNG", "PS2", "PS3", "PALM", "PTIF", "PICT", "JPG", "WMF", "BMP"}) {
        SCOPED_TRACE(name);
        const int t = types->findText(name);
        // findText gives -1 for an unknown name; the ASSERT ends the test before that could index
        // the table.
        ASSERT_GE(t, 0);
        const expect::TypeRow& row = expect::kTypes[t];
        Choose(types, t);
        EXPECT_EQ(expect::ColourLabels(Items(colors)), row.colors);
        // A new type refills the colour list and selects its first entry.
        EXPECT_EQ(colors->currentIndex(), 0);
        EXPECT_EQ(colors->isVisible(), row.colorsShown);
        EXPECT_EQ(Get<QSlider>(*d, kJpegSlider)->isVisible(), row.quality);
        EXPECT_EQ(Get<QLabel>(*d, kQualityLabel)->isVisible(), row.quality);
        EXPECT_EQ(Radios(*d, &QWidget::isVisible), row.shownRadios);
        EXPECT_EQ(Get<QSlider>(*d, kTiffSlider)->isVisible(), row.tiffSlider);
        EXPECT_EQ(Get<QLabel>(*d, kTiffLabel)->isVisible(), row.tiffSlider);
        EXPECT_EQ(Get<QCheckBox>(*d, kMultiPage)->isVisible(), t == kTypeIndexTif);
        EXPECT_TRUE(Get<QCheckBox>(*d, kMultiPage)->isEnabled());
        for (size_t i = 0; i < row.perColor.size(); ++i) {
            SCOPED_TRACE("colour " + std::to_string(i));
            Radio(*d, PCCOMP_PACKBITS)->setChecked(true);  // shows a compression left unchanged
            Choose(colors, static_cast<int>(i));
            const expect::ColorRow& c = row.perColor[i];
            EXPECT_EQ(Radios(*d, &QWidget::isEnabled), c.enabled);
            // A '-' in the table marks a colour that leaves the compression alone, so the PackBits
            // radio set just before must still be checked. Other letters name the compression the
            // colour switches to.
            const int expected = c.compression == '-' ? PCCOMP_PACKBITS : expect::CompressionOf(c.compression);
            EXPECT_EQ(CheckedCompression(*d), expected);
            EXPECT_EQ(Get<QSlider>(*d, kTiffSlider)->isEnabled(), expected == PCCOMP_JPEG);
        }
    }
}

TEST_F(SettingsDialogTest, FreshSettingsInTheTiffEdition)
{
    // No settings file exists yet, so the values below are the built-in ones.
    auto d = Open(Defaults());
    EXPECT_EQ(d->windowTitle(), "Default Settings");
    EXPECT_EQ(Items(Get<QComboBox>(*d, kType)), std::vector<std::string>{"TIF"});
    EXPECT_EQ(Get<QComboBox>(*d, kColors)->currentText(), "High Color (24bits)");
    EXPECT_EQ(CheckedCompression(*d), PCCOMP_JPEG);
    EXPECT_EQ(Radios(*d, &QWidget::isEnabled), "NLJP");
    EXPECT_TRUE(Get<QSlider>(*d, kTiffSlider)->isEnabled());
    EXPECT_EQ(Get<QSlider>(*d, kTiffSlider)->value(), 75);
    EXPECT_EQ(Get<QLabel>(*d, kTiffLabel)->text(), "75%");
    EXPECT_TRUE(Get<QCheckBox>(*d, kMultiPage)->isVisible());
    EXPECT_FALSE(Get<QSlider>(*d, kJpegSlider)->isVisible());
    EXPECT_FALSE(Get<QCheckBox>(*d, kCmyk)->isVisible());
    // The edits show the size of the paper entry but stay locked, as the size comes from the list.
    EXPECT_FALSE(Get<QLineEdit>(*d, kWidth)->isEnabled());
    EXPECT_FALSE(Get<QLineEdit>(*d, kHeight)->isEnabled());
    EXPECT_EQ(Get<QLineEdit>(*d, kWidth)->text(), "594");
    EXPECT_EQ(Get<QComboBox>(*d, kSize)->currentText(), "A4");
    EXPECT_EQ(Get<QComboBox>(*d, kXDpi)->currentText(), "120");
    EXPECT_EQ(Get<QComboBox>(*d, kRotate)->currentText(), "0");
    EXPECT_TRUE(Get<QRadioButton>(*d, kAllPages)->isChecked());
    EXPECT_FALSE(Get<QLineEdit>(*d, kRangeEdit)->isEnabled());
    EXPECT_EQ(Get<QLineEdit>(*d, kPattern)->text(), "$F####");
    EXPECT_EQ(Get<QLineEdit>(*d, kPassword)->echoMode(), QLineEdit::Password);
    for (const auto& [id, length] : {std::pair{kWidth, 4}, {kHeight, 4}, {kCounter, 4}, {kPattern, 256}})
        EXPECT_EQ(Get<QLineEdit>(*d, id)->maxLength(), length) << id;
}

TEST_F(SettingsDialogTest, TheTwoRadioGroupsKeepTheirOwnChoice)
{
    auto d = Open(Defaults());
    // Qt makes radio buttons of one parent exclude each other unless they are grouped. Without
    // separate groups, picking LZW would clear the page choice.
    Click(*d, kOddPages);
    Click(*d, kLzw);
    EXPECT_TRUE(Get<QRadioButton>(*d, kOddPages)->isChecked());
    EXPECT_TRUE(Get<QRadioButton>(*d, kLzw)->isChecked());
    EXPECT_FALSE(Get<QRadioButton>(*d, kJpeg)->isChecked());
    EXPECT_FALSE(Get<QSlider>(*d, kTiffSlider)->isEnabled());
    Click(*d, kJpeg);
    EXPECT_TRUE(Get<QSlider>(*d, kTiffSlider)->isEnabled());
    Click(*d, kRangePages);
    EXPECT_TRUE(Get<QLineEdit>(*d, kRangeEdit)->isEnabled());
    EXPECT_TRUE(Get<QRadioButton>(*d, kJpeg)->isChecked());

    // A slider moved by the user shows its number.
    Get<QSlider>(*d, kTiffSlider)->setValue(40);
    // setValue emits valueChanged just as dragging does, so the label follows.
    EXPECT_EQ(Get<QLabel>(*d, kTiffLabel)->text(), "40%");
}

TEST_F(SettingsDialogTest, BlackAndWhiteAndMultiplePageOnTheWidgets)
{
    ConversionOptions o = Defaults();
    o.rename = 1;
    auto d = Open(o);
    // Entry 5 is black and white: JPEG is no longer offered, and the choice moves from JPEG to
    // CCITT G4, which also locks the quality slider.
    Choose(Get<QComboBox>(*d, kColors), 5);
    EXPECT_EQ(CheckedCompression(*d), PCCOMP_CCITT_G4);
    EXPECT_EQ(Radios(*d, &QWidget::isEnabled), "NL43R");
    EXPECT_FALSE(Get<QSlider>(*d, kTiffSlider)->isEnabled());

    EXPECT_TRUE(Get<QLineEdit>(*d, kPattern)->isEnabled());
    // One file for all pages leaves nothing to number, so rename is cleared and the pattern,
    // counter and spin are locked with it.
    Click(*d, kMultiPage);
    EXPECT_FALSE(Get<QCheckBox>(*d, kRename)->isChecked());
    EXPECT_FALSE(Get<QCheckBox>(*d, kRename)->isEnabled());
    EXPECT_FALSE(Get<QLineEdit>(*d, kPattern)->isEnabled());
    EXPECT_FALSE(Get<QLineEdit>(*d, kCounter)->isEnabled());
    EXPECT_FALSE(Get<CSpinButtons>(*d, kCounterSpin)->isEnabled());
    Click(*d, kMultiPage);
    EXPECT_TRUE(Get<QCheckBox>(*d, kRename)->isEnabled());
    // Leaving multi-page frees the rename box but does not check it again, so the pattern stays
    // locked.
    EXPECT_FALSE(Get<QLineEdit>(*d, kPattern)->isEnabled());
}

TEST_F(SettingsDialogTest, OpeningKeepsNoneAndAnUnshownValueSelectsNothing)
{
    ConversionOptions o = Defaults();
    o.compression = PCCOMP_NONE;
    // 110 is not an entry of the resolution list, so the box shows no selection. The size name
    // "letter", in contrast, is matched without regard to case.
    o.xdpi = 110;
    o.sizetype = "letter";
    auto d = Open(o);
    EXPECT_EQ(CheckedCompression(*d), PCCOMP_NONE);
    EXPECT_FALSE(Get<QSlider>(*d, kTiffSlider)->isEnabled());
    EXPECT_EQ(Get<QComboBox>(*d, kXDpi)->currentIndex(), -1);
    EXPECT_EQ(Get<QComboBox>(*d, kSize)->currentText(), "Letter");
}

TEST_F(SettingsDialogTest, PaperSizesFillTheEditsAndCustomFreesThem)
{
    auto d = Open(Defaults());
    auto* size = Get<QComboBox>(*d, kSize);
    auto* width = Get<QLineEdit>(*d, kWidth);
    auto* height = Get<QLineEdit>(*d, kHeight);
    EXPECT_FALSE(size->isEnabled());
    Click(*d, kCustomSize);
    EXPECT_TRUE(size->isEnabled());
    Choose(size, size->findText("Letter"));
    // Sizes are in points of 1/72 inch: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_EQ(width->text(), "612");
    EXPECT_EQ(height->text(), "792");
    EXPECT_FALSE(width->isEnabled());
    EXPECT_FALSE(height->isEnabled());
    Choose(size, size->findText("Custom"));
    EXPECT_TRUE(width->isEnabled());
    EXPECT_TRUE(height->isEnabled());
    // Custom starts from the last paper's numbers instead of clearing them.
    EXPECT_EQ(width->text(), "612");

    width->clear();
    // The letter is refused and the 5 would be a fifth character, so "1a2345" leaves "1234".
    QTest::keyClicks(width, "1a2345");
    EXPECT_EQ(width->text(), "1234") << "four digits at most";
}

TEST_F(SettingsDialogTest, TheRangeEditTakesDigitsCommasAndMinusOnly)
{
    auto d = Open(Defaults());
    Click(*d, kRangePages);
    auto* range = Get<QLineEdit>(*d, kRangeEdit);
    range->setFocus();
    // The loop below shows that keys do not move the focus, which means something only if the edit
    // has it now.
    ASSERT_EQ(QApplication::focusWidget(), range);

    QTest::keyClicks(range, "1,3,5-7");
    EXPECT_EQ(range->text(), "1,3,5-7");
    QTest::keyClicks(range, "a b;.");
    // The digit and comma keys are refused with Shift held, while the keypad modifier further down
    // is accepted.
    QTest::keyClick(range, Qt::Key_1, Qt::ShiftModifier);
    QTest::keyClick(range, Qt::Key_Comma, Qt::ShiftModifier);
    EXPECT_EQ(range->text(), "1,3,5-7");
    QTest::keyClick(range, Qt::Key_9, Qt::KeypadModifier);
    QTest::keyClick(range, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(range->text(), "1,3,5-79-");

    const int end = range->cursorPosition();
    // These keys would normally move the cursor or focus, press the default button or close the
    // dialog. The filter swallows them, so cursor, focus and window must stay as they were.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(range, key);
        EXPECT_EQ(range->cursorPosition(), end) << key;
        EXPECT_EQ(QApplication::focusWidget(), range) << key;
        EXPECT_TRUE(d->isVisible()) << key;
    }
    QTest::keyClick(range, Qt::Key_Backspace);
    EXPECT_EQ(range->text(), "1,3,5-79");
    // The cursor is moved from code because Home is blocked; Delete then removes the leading 1.
    range->setCursorPosition(0);
    QTest::keyClick(range, Qt::Key_Delete);
    EXPECT_EQ(range->text(), ",3,5-79");
    EXPECT_TRUE(messages.empty());

    // Other edits are not filtered.
    auto* pattern = Get<QLineEdit>(*d, kPattern);
    // The pattern edit is locked until rename is checked.
    Click(*d, kRename);
    pattern->setFocus();
    pattern->clear();
    QTest::keyClicks(pattern, "$F_a b");
    EXPECT_EQ(pattern->text(), "$F_a b");
}

TEST_F(SettingsDialogTest, CounterSpinStepsTheEditWithinItsRange)
{
    ConversionOptions o = Defaults();
    o.rename = 1;
    o.counter = 12;
    auto d = Open(o);
    auto* counter = Get<QLineEdit>(*d, kCounter);
    auto* spin = Get<CSpinButtons>(*d, kCounterSpin);
    counter->setText("0012");
    counter->setFocus();
    // Up in the edit acts as one step of the spin: "0012" is read as 12 and written back as 13,
    // without padding.
    QTest::keyClick(counter, Qt::Key_Up);
    EXPECT_EQ(counter->text(), "13");
    // 13 - 20 is -7, which is held at 0; likewise 9999 + 1 stays 9999.
    spin->Step(-20);
    EXPECT_EQ(counter->text(), "0");
    counter->setText("9999");
    spin->Step(1);
    EXPECT_EQ(counter->text(), "9999");
}

TEST_F(SettingsDialogTest, OkWarnsAboutAnEmptyRangeThenAnEmptyPattern)
{
    auto d = Open(Defaults());
    Click(*d, kRangePages);
    Click(*d, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Page Range can not empty, Please check it.");
    EXPECT_EQ(messages[0].caption, "Tessaline");
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(d->isVisible());
    // The first warning comes before anything is written, so the file does not exist yet.
    EXPECT_NE(access(path.c_str(), F_OK), 0);

    Get<QLineEdit>(*d, kRangeEdit)->setText("2-");
    Click(*d, kRename);
    Get<QLineEdit>(*d, kPattern)->clear();
    Click(*d, 1);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "Name Pattern can not empty, Please check it.");
    EXPECT_TRUE(d->isVisible());
    // OK checks and stores the range before it looks at the pattern. "2-" is therefore already in
    // the file when the second warning appears, and Cancel does not take it back.
    EXPECT_EQ(FileText(), "[Settings]\npagecustom=2-\n");

    Click(*d, 2);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(FileText(), "[Settings]\npagecustom=2-\n") << "Cancel stores nothing";
}

TEST_F(SettingsDialogTest, DefaultsModeStoresTheWidgetsIntoTheSettingsFile)
{
    std::ofstream(path) << "[Settings]\nxdpi=110\nexists=1\n";
    theApp.m_nOutputTypeCode = kOutputTypeTif;
    CSettingsDialog d;
    d.SetOptions(Defaults(), "Default Settings", kSettingsModeFile);
    // DoModal blocks in its own event loop, so the user's actions are queued first and run once
    // that loop starts. The final click on OK ends the loop.
    QTimer::singleShot(0, &d, [&] {
        Get<QLineEdit>(d, kPassword)->setText("open sesame");
        Choose(Get<QComboBox>(d, kYDpi), Get<QComboBox>(d, kYDpi)->findText("300"));
        Choose(Get<QComboBox>(d, kColors), 1);
        Get<QSlider>(d, kTiffSlider)->setValue(60);
        Click(d, 1);
    });
    EXPECT_EQ(d.DoModal(), CSettingsDialog::kResultOk);

    const CSettingsFile file(path);
    // A box without a selection writes no key, so the old 110 survives.
    EXPECT_EQ(file.GetText("xdpi", ""), "110") << "no entry showed 110, so it stays";
    EXPECT_EQ(file.GetText("exists", ""), "1") << "keys of other pages stay";
    EXPECT_EQ(file.GetText("ydpi", ""), "300");
    EXPECT_EQ(file.GetText("color", ""), "1");
    EXPECT_EQ(file.GetText("scolor", ""), "256 Colorized (8bits)");
    EXPECT_EQ(file.GetText("compression", ""), "1");
    EXPECT_EQ(file.GetText("tif_pos", ""), "60");
    // The list holds only TIF in this edition, so the stored type is list position 0.
    EXPECT_EQ(file.GetText("type", ""), "0");
    // The file keeps the password in protected form, and GetPassword turns it back into the typed
    // text.
    EXPECT_TRUE(platform::IsProtectedText(file.GetText("password", "")));
    EXPECT_EQ(file.GetPassword(), "open sesame");
}

TEST_F(SettingsDialogTest, ItemModeStoresIntoTheEditRecord)
{
    ConversionOptions o = Defaults();
    o.path = "/data/report.pdf";
    o.sizecustom = 1;
    o.sizetype = "Custom";
    o.rename = 1;
    auto d = Open(o, kOutputTypeTif, kSettingsModeItem, "Settings - /data/report.pdf");
    EXPECT_EQ(d->windowTitle(), "Settings - /data/report.pdf");
    auto* width = Get<QLineEdit>(*d, kWidth);
    // Custom size frees the width; typed keys would not reach a locked edit.
    ASSERT_TRUE(width->isEnabled());
    width->clear();
    QTest::keyClicks(width, "0612");
    Get<QLineEdit>(*d, kCounter)->setText("007");
    Click(*d, kMultiPage);
    Click(*d, 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);

    const ConversionOptions& e = theApp.m_EditOptions;
    // Text becomes a number on storing: "0612" gives 612 and "007" gives 7. The height was not
    // touched and keeps its default.
    EXPECT_EQ(e.width, 612);
    EXPECT_EQ(e.height, 842);
    EXPECT_EQ(e.counter, 7);
    EXPECT_EQ(e.multpage, 1);
    // The record came in with rename set; checking multi-page cleared it.
    EXPECT_EQ(e.rename, 0);
    EXPECT_EQ(e.sizetype, "Custom");
    EXPECT_EQ(e.compression, PCCOMP_JPEG);
    EXPECT_EQ(e.path, "") << "the row's own fields are the file list's";
    // Item mode fills the record in memory and creates no settings file.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// Shared pieces of the file-list page tests: a shown page on a scratch
// settings file, answered message boxes, the busy states the page sends, and
// helpers that add files and read the list.
#pragma once

#include "app/core/after_action.h"
#include "app/core/app_state.h"
#include "app/gui/file_list_page.h"
#include "controls/progress_list.h"
#include "platform/core/paths.h"
#include "platform/gui/busy_event.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/user_feedback.h"
#include "tests/platform/scratch_home.h"
#include "tests/support/file_text.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace listpagetest {

// Records the busy states sent to the main window.
class BusyRecorder : public QObject {
public:
    BusyRecorder() { platform::SetMainWindow(this); }
    ~BusyRecorder() override { platform::SetMainWindow(nullptr); }
    bool event(QEvent* e) override
    {
        if (e->type() == platform::BusyEvent::EventType())
            states.push_back(static_cast<platform::BusyEvent*>(e)->state());
        return QObject::event(e);
    }
    std::vector<int> states;
};

struct EditorCall {
    ConversionOptions options;
    QString caption;
    int mode;
};

inline QString Fixture(const std::string& name) { return QString(TESS_FIXTURE_DIR) + "/" + QString::fromStdString(name); }

// The daily log file in folder, named after today's local date.
inline std::string TodaysLog(const std::string& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::snprintf(name, sizeof name, "%d_%02d_%02d.log", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return folder + name;
}

// Acts in the next modal file dialog once it is up. If that dialog (or a
// message over it) is still open ten seconds later, the test fails and the
// dialog is closed instead of hanging the test.
inline void InNextFileDialog(QObject* owner, std::function<void(QFileDialog*)> act)
{
    auto* timer = new QTimer(owner);
    auto since = std::make_shared<QElapsedTimer>();
    auto dialog = std::make_shared<QPointer<QFileDialog>>();
    auto acted = std::make_shared<bool>(false);
    since->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, since, dialog, acted] {
        const auto stop = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (!*acted) {
            auto* up = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (up && up->isVisible()) {
                *acted = true;
                *dialog = up;
                since->restart();
                act(up);
            } else if (since->elapsed() > 10000) {
                ADD_FAILURE() << "no file dialog came up";
                stop();
            }
        } else if (!*dialog || !(*dialog)->isVisible()) {
            stop();
        } else if (since->elapsed() > 10000) {
            ADD_FAILURE() << "the file dialog stayed open";
            if (QWidget* over = QApplication::activeModalWidget(); over && over != dialog->data())
                over->close();
            (*dialog)->reject();
            stop();
        }
    });
    timer->start(10);
}

// Chooses path in the dialog and confirms. selectFile leaves a name field
// that has the focus as it was, so the name is put there too.
inline void ChooseFile(QFileDialog* dialog, const std::string& path)
{
    dialog->selectFile(QString::fromStdString(path));
    const QString name = QString::fromStdString(platform::SplitPath(path).name + platform::SplitPath(path).extension);
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); field && field->text() != name)
        field->setText(name);
    static_cast<QDialog*>(dialog)->accept();
}

class PageFixture : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<CFileListPage> page;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    std::vector<platform::MessageBoxRequest> asked;
    platform::MessageBoxHook previousBox;

    void SetUp() override
    {
        static int serial = 0;
        folder = scratch::Root() + "/page-" + std::to_string(++serial) + "/";
        mkdir(folder.c_str(), 0700);
        theApp.m_szSettingsPath = folder + "Settings.ini";
        theApp.m_nOutputTypeCode = 5;
        SetOpenOutputHook([](const std::string&) {});
        previousBox = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& r) {
            asked.push_back(r);
            return answer;
        });
        page = std::make_unique<CFileListPage>();
    }
    void TearDown() override
    {
        page.reset();
        platform::SetMessageBoxHook(previousBox);
    }

    void ShowPage()
    {
        page->show();
        WaitForCounting();
    }

    void WaitForCounting()
    {
        if (!page->IsCounting())
            return;
        QSignalSpy done(page.get(), &CFileListPage::CountingFinished);
        ASSERT_TRUE(done.wait(30000));
    }

    void AddAndWait(const QStringList& files)
    {
        page->AddFiles(files);
        WaitForCounting();
    }

    // A copy of a fixture under the test's folder.
    std::string CopyFixture(const std::string& fixture, const std::string& name)
    {
        const std::string path = folder + name;
        std::ofstream(path, std::ios::binary) << testsupport::ReadFileText(Fixture(fixture).toStdString());
        return path;
    }

    void Drop(const std::vector<std::string>& paths)
    {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
        mime->setUrls(urls);
        const QPointF at(20, 20);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page.get(), &drop);
        delete mime;
    }

    int Rows() const { return page->List()->topLevelItemCount(); }
    QString Header() const { return page->List()->headerItem()->text(0); }
    QStringList RowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < 5; ++c)
            texts << page->List()->GetItemText(row, c);
        return texts;
    }
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int r = 0; r < Rows(); ++r)
            texts << page->List()->GetItemText(r, column);
        return texts;
    }
    // The file names (without folder and extension) of the rows, and of the records.
    std::string Names() const
    {
        std::string names;
        for (const QString& path : Column(0))
            names += (names.empty() ? "" : " ") + platform::SplitPath(path.toStdString()).name;
        return names;
    }
    std::string RecordNames() const
    {
        std::string names;
        for (const ConversionOptions& record : page->Items())
            names += (names.empty() ? "" : " ") + platform::SplitPath(record.path).name;
        return names;
    }
    void Select(const std::vector<int>& rows)
    {
        page->List()->clearSelection();
        for (int r : rows)
            page->List()->topLevelItem(r)->setSelected(true);
    }
    // The page's buttons are push and radio buttons alike.
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(platform::FindControl(page.get(), id)); }
    QLineEdit* Edit(int id) const { return static_cast<QLineEdit*>(platform::FindControl(page.get(), id)); }
};

}  // namespace listpagetest

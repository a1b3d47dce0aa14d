// The file-list page's batch: Convert and Stop, the worker's reports carried
// to the GUI thread, and the end of a run.
#include "app/gui/file_list_page.h"

#include "app/core/app_state.h"
#include "app/core/file_list_texts.h"
#include "app/core/settings_file.h"
#include "controls/progress_list.h"
#include "controls/themed_button.h"
#include "platform/gui/busy_event.h"
#include "platform/gui/user_feedback.h"

#include <QLineEdit>

namespace {

constexpr int kIconConvert = 141;
constexpr int kIconStop = 146;

}  // namespace

void CFileListPage::SetConvertButton(bool running)
{
    m_btnConvert->SetIcon(running ? kIconStop : kIconConvert, 0);
    m_btnConvert->setText(running ? QStringLiteral("Stop") : QStringLiteral("Convert"));
}

void CFileListPage::EnableControls(bool enable)
{
    for (int id : {kAdd, kAddFolder, kRemove, kUp, kDown, kEditItem, kSettings, kSameFolder, kDestinationFolder})
        Control(id)->setEnabled(enable);
    if (m_nOutMode == 1) {
        for (int id : {kDestination, kBrowse, kOpen})
            Control(id)->setEnabled(enable);
    }
    Control(kFolderPerPdf)->setEnabled(enable);
    platform::SendBusyState(m_bRunning ? 1 : 0);
}

void CFileListPage::OnConvert()
{
    ReadOutputControls();
    if (m_bRunning) {
        m_run->RequestStop();
        return;
    }
    if (m_bCounting)
        return;
    if (m_items.empty()) {
        platform::ShowMessageBox(this, QString::fromLatin1(kNoRowsMessage), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    const bool continueRun = CListConversion::ChooseContinue(m_items, [this](const std::string& question) {
        return platform::ShowMessageBox(this, QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::Information) == QMessageBox::Yes;
    });
    if (!continueRun) {
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            m_list->SetItemText(row, kColStatus, QString::fromLatin1(kNewRowStatus));
    }

    const CSettingsFile settings(theApp.m_szSettingsPath);
    ListRunSettings run;
    run.folders.m_nOutMode = m_nOutMode;
    run.folders.m_bFolderPerPdf = m_bFolderPerPdf;
    run.folders.m_szDestination = m_editDestination->text().toStdString();
    run.existsPolicy = settings.Get(keys::exists);
    run.log = m_bLog == 1;
    run.logFolder = m_szLogFolder;
    run.settingsPath = theApp.m_szSettingsPath;
    run.outputTypeCode = theApp.m_nOutputTypeCode;
    run.priority = settings.Get(keys::priority);

    if (!m_run)
        m_run = std::make_unique<CListConversion>(m_engineFactory, m_clock);
    if (!m_runView) {
        m_runView = std::make_unique<CQueuedRunView>(
            this, m_list, kColStatus, [this](int row) { SelectOnly(row); }, [this] { EndRun(); });
    }
    if (!m_asker)
        m_asker = std::make_unique<CQueuedSaveNameAsker>(this);

    m_bRunning = true;
    SetConvertButton(true);
    EnableControls(false);
    m_run->Start(m_items, continueRun, run, *m_runView, m_asker.get());
}

void CFileListPage::EndRun()
{
    CListConversion::Outcome outcome = m_run->Finish();
    if (outcome.rows.size() == m_items.size())
        m_items = std::move(outcome.rows);
    m_bRunning = false;
    SelectOnly(0);
    SetConvertButton(false);
    EnableControls(true);
    CListConversion::PerformAfterRun(outcome, theApp.m_szSettingsPath);
    emit RunFinished();
}

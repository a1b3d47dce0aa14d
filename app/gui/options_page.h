// The options page: what happens after a run, when an output file exists,
// the workers' priority and the run log. It only edits [Settings]; the
// drivers read the keys from there when a run starts or ends.
#pragma once

#include "app/core/path_helper.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace platform {
struct DialogTemplate;
}
class QCheckBox;
class QComboBox;
class QLineEdit;

// Template 161.
const platform::DialogTemplate& OptionsPageTemplate();

class COptionsPage : public QWidget {
    Q_OBJECT
public:
    enum : int {
        kAfterGroup = 1023, kAfterLabel = 1066, kAfterList = 1049,
        kExistsGroup = 1024, kExistsLabel = 1119, kExistsList = 1051,
        kProcessGroup = 1048, kPriorityLabel = 1120, kPriorityList = 1050,
        kLogGroup = 1065, kRecordLog = 1108, kLogFolder = 1109, kBrowseLog = 1110,
    };

    // Chooses a folder for the log's "..." button; empty when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& title)>;

    explicit COptionsPage(QWidget* parent = nullptr);
    ~COptionsPage() override;

    void SetFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }

    void LoadSettings();
    void SaveSettings();

    QComboBox* List(int id) const;
    QCheckBox* RecordLogBox() const;
    QLineEdit* LogFolderEdit() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ScaleLayout();
    void UpdateData(bool save);
    void OnRecordLog();
    void OnBrowseLogFolder();
    QWidget* Control(int id) const;

    int m_nAfterAction = 0;
    int m_nExistsPolicy = 2;
    int m_nPriority = 2;
    int m_bLog = 0;
    CPathHelper m_pathHelper;
    FolderChooser m_folderChooser;
};

// The update check: fetches the version file from the maker's host before
// the dialog first shows, and offers the download when it names a newer
// version than this program's.
#pragma once

#include <QDialog>
#include <QString>

namespace platform {
struct DialogTemplate;
}
class CHyperLink;

// Template 192.
const platform::DialogTemplate& UpdateDialogTemplate();

// Where the check asks and how long it waits; the build's host and 10 s
// unless a test says otherwise.
struct UpdateSource {
    QString versionFileUrl;
    int timeoutMs = 10000;
    static UpdateSource Default();
};

class CUpdateDialog : public QDialog {
    Q_OBJECT
public:
    enum : int { kOk = 1, kYourVersion = 1139, kLatestVersion = 1140, kResult = 1141, kDownload = 1142 };
    static constexpr const char* kNoConnection = "Cannot connect to remote server.";
    static constexpr const char* kDownloadText = "Download latest version:";
    static constexpr const char* kUpToDate = "You are running the latest version.";

    // Runs the check at once: the caller waits (user input held back) and the
    // dialog is ready to show when this returns.
    explicit CUpdateDialog(QWidget* parent = nullptr, const UpdateSource& source = UpdateSource::Default());

    // 1 when a version text was read (its number in m_fLatestVersion), 0 on
    // any failure: no connection, an error status, the time limit or a body
    // over the size cap.
    int FetchLatestVersion();

    float LatestVersion() const { return m_fLatestVersion; }
    CHyperLink* DownloadLink() const { return m_linkDownload; }
    QString ControlText(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    void SetControlText(int id, const QString& text);

    CHyperLink* m_linkDownload = nullptr;
    float m_fLatestVersion = 0.0f;
    UpdateSource m_source;
};

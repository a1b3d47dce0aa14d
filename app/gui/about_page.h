// The about page: product and version, the maker's links, help and the
// update check.
#pragma once

#include "app/core/path_helper.h"
#include "app/gui/update_dialog.h"

#include <QWidget>

#include <string>

namespace platform {
struct DialogTemplate;
}
class CHyperLink;

// Template 152.
const platform::DialogTemplate& AboutPageTemplate();

class CAboutPage : public QWidget {
    Q_OBJECT
public:
    enum : int {
        kVersionLine = 1004, kNotice = 1113, kCheckForUpdates = 1137, kFeedbackGroup = 1023,
        kSupportText = 1114, kHomePageLabel = 1115, kHomePage = 1025, kMailText = 1116,
        kSupport = 1026, kHelp = 1028,
    };

    explicit CAboutPage(QWidget* parent = nullptr);

    // Where the update check asks; the build's host unless a test says otherwise.
    void SetUpdateSource(const UpdateSource& source) { m_updateSource = source; }
    // help.html beside the program unless a test names another file.
    void SetHelpFile(std::string path) { m_szHelpFile = std::move(path); }

    // Opens help.html beside the program; nothing when it is not there.
    void OnHelp();
    // Runs the update dialog modally over the main window.
    void OnCheckForUpdates();

    CHyperLink* SupportLink() const { return m_linkSupport; }
    CHyperLink* HomePageLink() const { return m_linkHomePage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    void ScaleLayout();
    QWidget* Control(int id) const;

    CHyperLink* m_linkSupport = nullptr;
    CHyperLink* m_linkHomePage = nullptr;
    CPathHelper m_pathHelper;
    UpdateSource m_updateSource = UpdateSource::Default();
    std::string m_szHelpFile;
};

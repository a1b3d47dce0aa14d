/*
 * Builds the update dialog from its template and runs the whole version check inside the
 * constructor. OnInitDialog drives it: FetchLatestVersion gets and parses the version file, and
 * the outcome decides which result text is shown and whether the download link appears. Texts go
 * to the labels by control id, so the ids in the template and in the class must agree.
 */
#include "app/gui/update_dialog.h"

#include "app/core/update_version.h"
#include "app/gui/skin.h"
#include "controls/hyperlink.h"
#include "platform/core/single_instance.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/http_get.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

QString QtText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

const platform::DialogTemplate& UpdateDialogTemplate()
{
    using platform::ControlKind;
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const platform::DialogTemplate tmpl = [] {
        platform::DialogTemplate t;
        t.id = 192;
        t.title = "Check for new version";
        t.units = QSize(262, 89);
        t.design = QSize(392, 146);
        t.controls = {
            {0, ControlKind::Label, "Your version is: ", QRect(10, 15, 52, 8)},
            {0, ControlKind::Label, "Current version is:", QRect(10, 30, 60, 8)},
            {CUpdateDialog::kYourVersion, ControlKind::Label, "static", QRect(75, 15, 170, 8)},
            {CUpdateDialog::kLatestVersion, ControlKind::Label, "static", QRect(75, 30, 170, 8)},
            {CUpdateDialog::kResult, ControlKind::Label, "static", QRect(10, 50, 240, 8)},
            {CUpdateDialog::kDownload, ControlKind::Custom, "static", QRect(10, 60, 240, 8), false},
            {CUpdateDialog::kOk, ControlKind::DefPushButton, "OK", QRect(205, 70, 50, 14)},
        };
        return t;
    }();
    return tmpl;
}

UpdateSource UpdateSource::Default() { return {QtText(update::VersionFileUrl()), 10000}; }

CUpdateDialog::CUpdateDialog(QWidget* parent, const UpdateSource& source)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_source(source)
{
    setFont(skin::DialogFont());
    // Only the download control is made here. OnInitDialog uses m_linkDownload without a null
    // check, so the template must keep an entry with the id kDownload.
    platform::BuildDialog(this, UpdateDialogTemplate(), [this](const platform::ControlTemplate& c, QWidget* dialog) -> QWidget* {
        if (c.id != kDownload)
            return nullptr;
        m_linkDownload = new CHyperLink(dialog);
        m_linkDownload->setText(c.text);
        return m_linkDownload;
    });
    setFixedSize(size());
    // Plain text keeps markup in a label's text from being rendered as rich text.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->setTextFormat(Qt::PlainText);
    if (auto* ok = qobject_cast<QPushButton*>(platform::FindControl(this, kOk)))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because it fills the labels and the link that BuildDialog has just made.
    OnInitDialog();
}

QString CUpdateDialog::ControlText(int id) const
{
    // An unknown id, or a control that is not a label such as the OK button, gives an empty
    // string.
    const auto* label = qobject_cast<const QLabel*>(platform::FindControl(this, id));
    return label ? label->text() : QString();
}

void CUpdateDialog::SetControlText(int id, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(platform::FindControl(this, id)))
        label->setText(text);
}

// Ends in one of three states: no connection, up to date, or a newer version with the link shown.
// The first two return early and leave the link as the template made it.
void CUpdateDialog::OnInitDialog()
{
    m_linkDownload->PreSubclassWindow();
    SetControlText(kYourVersion, QtText(update::VersionLabel(update::kProgramVersion)));
    if (!FetchLatestVersion()) {
        // The latest version still gets a label, made from 0, so the template's placeholder text
        // does not stay on screen.
        SetControlText(kLatestVersion, QtText(update::VersionLabel(0.0f)));
        SetControlText(kResult, kNoConnection);
        return;
    }
    SetControlText(kLatestVersion, QtText(update::VersionLabel(m_fLatestVersion)));
    if (!update::IsNewerVersion(m_fLatestVersion)) {
        SetControlText(kResult, kUpToDate);
        return;
    }
    SetControlText(kResult, kDownloadText);
    const QString download = QtText(update::DownloadUrl());
    m_linkDownload->setVisible(true);
    m_linkDownload->setText(download);
    m_linkDownload->SetUrl(download);
}

int CUpdateDialog::FetchLatestVersion()
{
    platform::HttpGetLimits limits;
    limits.timeoutMs = m_source.timeoutMs;
    const platform::HttpGetResult answer =
        platform::HttpGet(QUrl(m_source.versionFileUrl), QtText(platform::ProgramBaseName()), limits);
    // Returning before the assignment leaves m_fLatestVersion as it was, 0 on the first check.
    if (!answer.Succeeded())
        return 0;
    m_fLatestVersion = update::ParseVersionFile(answer.body.toStdString());
    return 1;
}

void CUpdateDialog::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

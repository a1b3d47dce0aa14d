#include "app/gui/about_page.h"

#include "app/core/update_version.h"
#include "controls/dialog_layout.h"
#include "controls/hyperlink.h"
#include "controls/key_filter.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog_template.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

QString QtText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

const platform::DialogTemplate& AboutPageTemplate()
{
    using platform::ControlKind;
    static const platform::DialogTemplate tmpl = [] {
        platform::DialogTemplate t;
        t.id = 152;
        t.units = QSize(396, 276);
        t.design = QSize(593, 452);
        t.controls = {
            {CAboutPage::kVersionLine, ControlKind::Label, "Static", QRect(10, 15, 275, 8)},
            {CAboutPage::kNotice, ControlKind::Label, QtText(update::MakerNotice()), QRect(10, 30, 215, 8)},
            {CAboutPage::kCheckForUpdates, ControlKind::PushButton, "Check for Updates...", QRect(295, 10, 90, 14)},
            {CAboutPage::kFeedbackGroup, ControlKind::GroupBox, "Feedback and Support", QRect(10, 80, 375, 90)},
            {CAboutPage::kSupportText, ControlKind::Label, "We provide free technical support.", QRect(20, 95, 355, 8)},
            {CAboutPage::kHomePageLabel, ControlKind::Label, "Home Page:", QRect(20, 110, 355, 8)},
            {CAboutPage::kHomePage, ControlKind::Custom, "", QRect(20, 120, 355, 8)},
            {CAboutPage::kMailText, ControlKind::Label, "If you have any questions, please email to:",
             QRect(20, 140, 360, 8)},
            {CAboutPage::kSupport, ControlKind::Custom, QtText(update::SupportAddress()), QRect(20, 150, 355, 8)},
            {CAboutPage::kHelp, ControlKind::PushButton, "Help", QRect(20, 250, 40, 14)},
        };
        return t;
    }();
    return tmpl;
}

CAboutPage::CAboutPage(QWidget* parent) : QWidget(parent)
{
    platform::BuildDialog(this, AboutPageTemplate(), [this](const platform::ControlTemplate& c, QWidget* page) -> QWidget* {
        if (c.kind != platform::ControlKind::Custom)
            return nullptr;
        auto* link = new CHyperLink(page);
        link->setText(c.text);
        (c.id == kSupport ? m_linkSupport : m_linkHomePage) = link;
        return link;
    });
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->setTextFormat(Qt::PlainText);
    controls::SetPreTranslateFilter(this, controls::FilterEnterAndEscape);
    if (auto* help = qobject_cast<QPushButton*>(Control(kHelp)))
        connect(help, &QPushButton::clicked, this, &CAboutPage::OnHelp);
    if (auto* check = qobject_cast<QPushButton*>(Control(kCheckForUpdates)))
        connect(check, &QPushButton::clicked, this, &CAboutPage::OnCheckForUpdates);
    OnInitDialog();
}

QWidget* CAboutPage::Control(int id) const { return platform::FindControl(this, id); }

void CAboutPage::OnInitDialog()
{
    m_linkSupport->PreSubclassWindow();
    m_linkHomePage->PreSubclassWindow();
    ScaleLayout();
    static_cast<QLabel*>(Control(kVersionLine))->setText(QtText(update::AboutVersionLine()));
    const QString homePage = QtText(update::ProductPageUrl());
    m_linkHomePage->setText(homePage);
    m_linkSupport->SetUrl(QtText(update::SupportMailLink()));
    m_linkHomePage->SetUrl(homePage);
}

void CAboutPage::ScaleLayout()
{
    float sx = 1;
    float sy = 1;
    if (!controls::LayoutScaleFactors(this, AboutPageTemplate().design, sx, sy))
        return;
    controls::ScaleDialogControl(this, kFeedbackGroup, sx, sy, 1);
    controls::ScaleDialogControl(this, kHelp, sx, sy, 1);
    for (const int id : {kNotice, kSupportText, kHomePageLabel, kMailText, kVersionLine, kHomePage, kSupport})
        controls::ScaleDialogControl(this, id, sx, sy, 0);
}

void CAboutPage::OnHelp()
{
    const std::string help = m_szHelpFile.empty() ? m_pathHelper.GetFileBesideProgram("help.html") : m_szHelpFile;
    // The desktop would answer a missing file with an error window of its own.
    if (help.empty() || !m_pathHelper.FileExists(help))
        return;
    platform::OpenOnDesktop(QtText(help));
}

void CAboutPage::OnCheckForUpdates()
{
    CUpdateDialog dialog(window(), m_updateSource);
    dialog.exec();
}

void CAboutPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

#include "app/gui/options_page.h"

#include "app/core/app_state.h"
#include "app/core/field_text.h"
#include "app/core/settings_file.h"
#include "controls/dialog_layout.h"
#include "controls/key_filter.h"
#include "platform/gui/dialog_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace {

// The log folder is read and written with this limit.
constexpr size_t kLogFolderText = 255;
// The lists' closed height; the template's heights are those of their drop-down part.
constexpr int kClosedListUnits = 13;

const QStringList kAfterItems = {"Do Nothing", "Shut Down", "Stand By", "Restart",
                                 "Log Off",    "Exit Program", "Open Output"};
const QStringList kPriorityItems = {"Idel", "Below Normal", "Normal", "Above Normal", "High"};
const QStringList kExistsItems = {"Ask always", "Overwrite", "Create new file"};

QString DefaultFolderChooser(QWidget* parent, const QString& title)
{
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

// An index outside the list selects nothing, as the list itself would.
void SelectIndex(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

const platform::DialogTemplate& OptionsPageTemplate()
{
    using platform::ControlKind;
    static const platform::DialogTemplate tmpl = [] {
        platform::DialogTemplate t;
        t.id = 161;
        t.units = QSize(396, 276);
        t.design = QSize(593, 452);
        t.controls = {
            {COptionsPage::kAfterGroup, ControlKind::GroupBox, "After Conversion", QRect(10, 5, 375, 45)},
            {COptionsPage::kAfterLabel, ControlKind::Label, "After Conversion:", QRect(20, 24, 58, 8)},
            {COptionsPage::kAfterList, ControlKind::ComboBox, "", QRect(90, 22, 155, 98)},
            {COptionsPage::kExistsGroup, ControlKind::GroupBox, "Existing File", QRect(10, 60, 375, 45)},
            {COptionsPage::kExistsLabel, ControlKind::Label, "If output file exists:", QRect(20, 82, 64, 8)},
            {COptionsPage::kExistsList, ControlKind::ComboBox, "", QRect(90, 80, 155, 100)},
            {COptionsPage::kProcessGroup, ControlKind::GroupBox, "Process", QRect(10, 115, 375, 45)},
            {COptionsPage::kPriorityLabel, ControlKind::Label, "Process Priority:", QRect(20, 137, 53, 8)},
            {COptionsPage::kPriorityList, ControlKind::ComboBox, "", QRect(90, 135, 155, 100)},
            {COptionsPage::kLogGroup, ControlKind::GroupBox, "", QRect(10, 170, 375, 45)},
            {COptionsPage::kRecordLog, ControlKind::CheckBox, "Record Log", QRect(15, 170, 50, 10)},
            {COptionsPage::kLogFolder, ControlKind::Edit, "", QRect(20, 190, 330, 12), true, false},
            {COptionsPage::kBrowseLog, ControlKind::PushButton, "...", QRect(355, 190, 24, 12), true, false},
        };
        return t;
    }();
    return tmpl;
}

COptionsPage::COptionsPage(QWidget* parent) : QWidget(parent)
{
    const platform::DialogTemplate& tmpl = OptionsPageTemplate();
    platform::BuildDialog(this, tmpl);
    const platform::DialogUnits units = platform::UnitsFor(tmpl);
    for (const auto& [id, items] : {std::pair{kAfterList, kAfterItems}, std::pair{kPriorityList, kPriorityItems},
                                    std::pair{kExistsList, kExistsItems}}) {
        QComboBox* list = List(id);
        list->addItems(items);
        list->setMaxVisibleItems(static_cast<int>(items.size()));
        QRect closed = list->geometry();
        closed.setHeight(units.ToPixels(QRect(0, 0, 1, kClosedListUnits)).height());
        list->setGeometry(closed);
    }
    LogFolderEdit()->setReadOnly(true);
    // The check box is the caption of its group: it hides the frame's line behind its text.
    QCheckBox* recordLog = RecordLogBox();
    recordLog->setAutoFillBackground(true);
    QPalette white = recordLog->palette();
    white.setColor(QPalette::Window, Qt::white);
    recordLog->setPalette(white);
    recordLog->resize(recordLog->sizeHint().width(), recordLog->height());

    controls::SetPreTranslateFilter(this, controls::FilterEnterAndEscape);
    connect(recordLog, &QCheckBox::clicked, this, &COptionsPage::OnRecordLog);
    connect(static_cast<QPushButton*>(Control(kBrowseLog)), &QPushButton::clicked, this,
            &COptionsPage::OnBrowseLogFolder);

    ScaleLayout();
    LoadSettings();
}

COptionsPage::~COptionsPage() { SaveSettings(); }

QWidget* COptionsPage::Control(int id) const { return platform::FindControl(this, id); }
QComboBox* COptionsPage::List(int id) const { return qobject_cast<QComboBox*>(Control(id)); }
QCheckBox* COptionsPage::RecordLogBox() const { return qobject_cast<QCheckBox*>(Control(kRecordLog)); }
QLineEdit* COptionsPage::LogFolderEdit() const { return qobject_cast<QLineEdit*>(Control(kLogFolder)); }

void COptionsPage::ScaleLayout()
{
    static constexpr struct {
        int id;
        int resize;
    } kOrder[] = {
        {kAfterGroup, 1},   {kExistsGroup, 1}, {kProcessGroup, 1}, {kLogGroup, 1},    {kAfterLabel, 0},
        {kExistsLabel, 0},  {kPriorityLabel, 0}, {kAfterList, 1},  {kExistsList, 1}, {kPriorityList, 1},
        {kRecordLog, 0},    {kLogFolder, 1},   {kBrowseLog, 1},
    };
    float sx = 1;
    float sy = 1;
    if (!controls::LayoutScaleFactors(this, OptionsPageTemplate().design, sx, sy))
        return;
    for (const auto& entry : kOrder)
        controls::ScaleDialogControl(this, entry.id, sx, sy, entry.resize);
}

void COptionsPage::UpdateData(bool save)
{
    static constexpr struct {
        int id;
        int COptionsPage::*member;
    } kLists[] = {
        {kAfterList, &COptionsPage::m_nAfterAction},
        {kExistsList, &COptionsPage::m_nExistsPolicy},
        {kPriorityList, &COptionsPage::m_nPriority},
    };
    for (const auto& binding : kLists) {
        if (save)
            this->*binding.member = List(binding.id)->currentIndex();
        else
            SelectIndex(List(binding.id), this->*binding.member);
    }
    if (save)
        m_bLog = RecordLogBox()->isChecked() ? 1 : 0;
    else
        RecordLogBox()->setChecked(m_bLog == 1);
}

void COptionsPage::LoadSettings()
{
    const CSettingsFile settings(theApp.m_szSettingsPath);
    m_nAfterAction = settings.Get(keys::after);
    m_nExistsPolicy = settings.Get(keys::exists);
    m_nPriority = settings.Get(keys::priority);
    m_bLog = settings.Get(keys::log);
    std::string folder = settings.Get(keys::logpath);
    if (folder.empty())
        folder = EffectiveLogFolder(folder, theApp.m_szSettingsPath);
    LogFolderEdit()->setText(QString::fromStdString(folder));
    // Enabled exactly while "Record Log" is checked, also when the file
    // changed the value since the page was last shown.
    LogFolderEdit()->setEnabled(m_bLog == 1);
    Control(kBrowseLog)->setEnabled(m_bLog == 1);
    UpdateData(false);
}

void COptionsPage::SaveSettings()
{
    UpdateData(true);
    CSettingsFile settings(theApp.m_szSettingsPath);
    settings.WriteInt(keys::after.key, m_nAfterAction);
    settings.WriteInt(keys::exists.key, m_nExistsPolicy);
    settings.WriteInt(keys::priority.key, m_nPriority);
    settings.WriteInt(keys::log.key, m_bLog);
    settings.WriteText(keys::logpath.key, CutToBytes(LogFolderEdit()->text().toStdString(), kLogFolderText));
}

void COptionsPage::OnRecordLog()
{
    UpdateData(true);
    LogFolderEdit()->setEnabled(m_bLog == 1);
    Control(kBrowseLog)->setEnabled(m_bLog == 1);
}

void COptionsPage::OnBrowseLogFolder()
{
    const QString title = QStringLiteral("Select Log Folder");
    const QString chosen = m_folderChooser ? m_folderChooser(this, title) : DefaultFolderChooser(this, title);
    if (!chosen.isEmpty())
        LogFolderEdit()->setText(chosen);
}

void COptionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window coming back from the task bar is no showing of the page.
    if (!event->spontaneous())
        LoadSettings();
}

void COptionsPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        SaveSettings();
}

void COptionsPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

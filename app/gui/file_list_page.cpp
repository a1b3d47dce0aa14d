#include "app/gui/file_list_page.h"

#include "app/core/app_state.h"
#include "app/core/conversion_job.h"
#include "app/core/engine_factory.h"
#include "app/core/field_text.h"
#include "app/core/file_list_texts.h"
#include "app/core/settings_file.h"
#include "app/gui/settings_dialog.h"
#include "controls/dialog_layout.h"
#include "controls/key_filter.h"
#include "controls/progress_list.h"
#include "controls/themed_button.h"
#include "platform/core/paths.h"
#include "platform/gui/busy_event.h"
#include "platform/gui/dialog_template.h"

#include <QCheckBox>

#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr const char* kProductName = "Tessaline";

struct ColumnSpec {
    const char* title;
    Qt::Alignment alignment;
    int width;
};
constexpr ColumnSpec kColumns[] = {
    {"PDF Files (0)", Qt::AlignLeft, 100}, {"Pages", Qt::AlignHCenter, 50}, {"Range", Qt::AlignHCenter, 80},
    {"Image Files", Qt::AlignHCenter, 150}, {"Status", Qt::AlignHCenter, 50},
};

// Icons of the buttons, in the order Add, Remove, Up, Down, Edit Item, Convert.
constexpr int kIconAdd = 145, kIconRemove = 142, kIconUp = 144, kIconDown = 143, kIconEditItem = 184;

class CLeftElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

CFileListPage::SettingsEditor& Editor()
{
    static CFileListPage::SettingsEditor editor;
    return editor;
}

}  // namespace

CFileListPage::SettingsEditor CFileListPage::SetSettingsEditor(SettingsEditor editor)
{
    SettingsEditor previous = std::move(Editor());
    Editor() = std::move(editor);
    return previous;
}

CFileListPage::CFileListPage(QWidget* parent) : QWidget(parent), m_engineFactory(CreateConversionEngine)
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    BuildControls();
    ScaleLayout();
}

CFileListPage::~CFileListPage()
{
    // Workers first: none may post to the page once it starts to go.
    if (m_asker)
        m_asker->Cancel();
    if (m_run && m_run->Running()) {
        m_run->RequestStop();
        m_run->Finish();  // a stopped run: its log, no after-run action
    }
    m_run.reset();
    m_countTask.reset();
    if (m_bInitialised)
        SaveOutputSettings();
}

QWidget* CFileListPage::Control(int id) const { return platform::FindControl(this, id); }

void CFileListPage::BuildControls()
{
    platform::BuildDialog(this, Template(), [this](const platform::ControlTemplate& c, QWidget* parent) -> QWidget* {
        if (c.id == kList)
            return new CProgressListCtrl(parent);
        if (c.kind == platform::ControlKind::Custom) {
            auto* button = new CThemedButton(parent);
            button->setText(c.text);
            return button;
        }
        return nullptr;
    });
    m_list = static_cast<CProgressListCtrl*>(Control(kList));
    m_btnAdd = static_cast<CThemedButton*>(Control(kAdd));
    m_btnRemove = static_cast<CThemedButton*>(Control(kRemove));
    m_btnUp = static_cast<CThemedButton*>(Control(kUp));
    m_btnDown = static_cast<CThemedButton*>(Control(kDown));
    m_btnConvert = static_cast<CThemedButton*>(Control(kConvert));
    m_btnEditItem = static_cast<CThemedButton*>(Control(kEditItem));
    m_editDestination = static_cast<QLineEdit*>(Control(kDestination));
    m_radioSame = static_cast<QRadioButton*>(Control(kSameFolder));
    m_radioDestination = static_cast<QRadioButton*>(Control(kDestinationFolder));
    m_checkFolderPerPdf = static_cast<QCheckBox*>(Control(kFolderPerPdf));

    m_editDestination->setReadOnly(true);
    // The frame marks the list's rectangle; the list itself takes the input.
    auto* frame = static_cast<QLabel*>(Control(kListFrame));
    frame->setFrameShape(QFrame::Box);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->lower();

    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(m_btnAdd, &QPushButton::clicked, this, &CFileListPage::OnAddFiles);
    connect(static_cast<QPushButton*>(Control(kAddFolder)), &QPushButton::clicked, this, &CFileListPage::OnAddFolder);
    connect(m_btnRemove, &QPushButton::clicked, this, &CFileListPage::OnRemove);
    connect(m_btnUp, &QPushButton::clicked, this, &CFileListPage::OnMoveUp);
    connect(m_btnDown, &QPushButton::clicked, this, &CFileListPage::OnMoveDown);
    connect(m_btnEditItem, &QPushButton::clicked, this, &CFileListPage::OnEditItem);
    connect(m_btnConvert, &QPushButton::clicked, this, &CFileListPage::OnConvert);
    connect(static_cast<QPushButton*>(Control(kSettings)), &QPushButton::clicked, this, &CFileListPage::OnSettings);
    connect(static_cast<QPushButton*>(Control(kBrowse)), &QPushButton::clicked, this, &CFileListPage::OnBrowseOutput);
    connect(static_cast<QPushButton*>(Control(kOpen)), &QPushButton::clicked, this, &CFileListPage::OnOpenOutput);
    connect(m_radioSame, &QRadioButton::clicked, this, &CFileListPage::OnSameFolder);
    connect(m_radioDestination, &QRadioButton::clicked, this, &CFileListPage::OnDestinationFolder);
    connect(m_list, &QTreeWidget::itemClicked, this, [this] {
        if (!m_bRunning && !m_bCounting)
            UpdateItemButtons(static_cast<int>(SelectedRows().size()));
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CFileListPage::OnListDoubleClick);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CFileListPage::OnListRightClick);

    controls::SetPreTranslateFilter(this, [this](QObject* target, QKeyEvent* key) {
        if (target == m_list && OnListKey(key))
            return true;
        return controls::FilterEnterAndEscape(target, key);
    });
}

void CFileListPage::ScaleLayout()
{
    float sx = 1, sy = 1;
    if (!controls::LayoutScaleFactors(this, Template().design, sx, sy))
        return;
    for (int id : {kList, kAdd, kRemove, kUp, kDown, kEditItem, kConvert, kDefaultsGroup, kOutputGroup, kListFrame,
                   kSettings, kSameFolder, kDestinationFolder, kDestination, kBrowse, kOpen, kFolderPerPdf})
        controls::ScaleDialogControl(this, id, sx, sy, 1);
}

void CFileListPage::InitOnFirstShow()
{
    m_list->SetProgressColumn(kColStatus);
    m_list->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList titles;
    for (const ColumnSpec& column : kColumns)
        titles << QString::fromLatin1(column.title);
    m_list->setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        m_list->headerItem()->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
        m_list->setColumnWidth(i, kColumns[i].width);
    }
    // "Restricted" and the states stay readable in the font the page really
    // has; the path column takes the width that is left.
    const QFontMetrics metrics = m_list->fontMetrics();
    const auto fit = [&](int column, std::initializer_list<const char*> texts) {
        int width = kColumns[column].width;
        for (const char* text : texts)
            width = std::max(width, metrics.horizontalAdvance(QString::fromLatin1(text)) + 12);
        m_list->setColumnWidth(column, width);
    };
    fit(kColPages, {kRestrictedText});
    fit(kColStatus, {JobStateText(JOB_COMPLETED), JobStateText(JOB_PATH_TOO_LONG), JobStateText(JOB_ABORTED),
                     JobStateText(JOB_FAILED)});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(kColFile, QHeaderView::Stretch);
    // A preview too long for its cell keeps both of its names' ends; a path
    // keeps its end, the file's name.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setItemDelegateForColumn(kColFile, new CLeftElidingDelegate(m_list));
    SetupButtons();
    LoadOutputSettings();
}

void CFileListPage::SetupButtons()
{
    const struct {
        CThemedButton* button;
        int icon;
    } buttons[] = {{m_btnAdd, kIconAdd},       {m_btnRemove, kIconRemove},     {m_btnUp, kIconUp},
                   {m_btnDown, kIconDown},     {m_btnEditItem, kIconEditItem}, {m_btnConvert, 0}};
    for (const auto& b : buttons) {
        b.button->SetThemeHelper(&m_themeHelper);
        if (b.icon)
            b.button->SetIcon(b.icon, 0);
    }
    SetConvertButton(false);
    m_btnConvert->SetImageAlignment(1, true);
}

void CFileListPage::LoadConversionDefaults()
{
    m_defaults = ::LoadConversionDefaults(CSettingsFile(theApp.m_szSettingsPath), DefaultsOwner::FileList,
                                          theApp.m_nOutputTypeCode);
}

void CFileListPage::LoadOutputSettings()
{
    const CSettingsFile settings(theApp.m_szSettingsPath);
    m_nOutMode = LoadListOutputMode(settings);
    if (m_nOutMode == 0)
        OnSameFolder();
    else
        OnDestinationFolder();
    std::string output = settings.Get(keys::output);
    if (output.empty()) {
        output = m_pathHelper.GetDefaultOutputFolder(std::string("/") + kProductName + "/");
        m_pathHelper.CreateFolders(output);
    }
    m_editDestination->setText(QString::fromStdString(output));
    m_bFolderPerPdf = settings.Get(keys::oto);
    m_radioSame->setChecked(m_nOutMode == 0);
    m_radioDestination->setChecked(m_nOutMode == 1);
    m_checkFolderPerPdf->setChecked(m_bFolderPerPdf != 0);
}

void CFileListPage::ReadOutputControls()
{
    m_nOutMode = m_radioDestination->isChecked() ? 1 : 0;
    m_bFolderPerPdf = m_checkFolderPerPdf->isChecked() ? 1 : 0;
}

void CFileListPage::SaveOutputSettings()
{
    ReadOutputControls();
    CSettingsFile settings(theApp.m_szSettingsPath);
    settings.WriteText(keys::output.key, m_editDestination->text().toStdString());
    settings.WriteInt(keys::outMode.key, m_nOutMode);
    settings.WriteInt(keys::oto.key, m_bFolderPerPdf);
}

void CFileListPage::OnSameFolder()
{
    for (int id : {kDestination, kBrowse, kOpen})
        Control(id)->setEnabled(false);
}

void CFileListPage::OnDestinationFolder()
{
    for (int id : {kDestination, kBrowse, kOpen})
        Control(id)->setEnabled(true);
}

void CFileListPage::OnBrowseOutput()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Please choose destination folder:"),
                                                             m_editDestination->text());
    if (folder.isEmpty())
        return;
    m_editDestination->setText(QString::fromStdString(platform::WithTrailingSlash(folder.toStdString())));
}

void CFileListPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Minimize and restore show and hide the page without the user leaving it.
    if (event->spontaneous())
        return;
    if (!m_bInitialised) {
        m_bInitialised = true;
        InitOnFirstShow();
    }
    const CSettingsFile settings(theApp.m_szSettingsPath);
    m_bLog = settings.Get(keys::log);
    m_szLogFolder = settings.Get(keys::logpath);
    LoadConversionDefaults();
    ApplyChangedDefaults();
}

void CFileListPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && m_bInitialised)
        SaveOutputSettings();
}

void CFileListPage::OnSettings()
{
    const SettingsEditor& editor = Editor();
    const bool confirmed = editor ? editor(this, m_defaults, QStringLiteral("Default Settings"), kSettingsModeFile)
                                  : RunSettingsDialog(this, m_defaults, "Default Settings", kSettingsModeFile);
    if (!confirmed)
        return;
    LoadConversionDefaults();
    std::vector<int> rows(m_items.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    ApplyOptionsToRows(rows, m_defaults);
}

void CFileListPage::ApplyChangedDefaults()
{
    CSettingsFile settings(theApp.m_szSettingsPath);
    HandOverChangedDefaults(settings, [this] {
        std::vector<int> rows(m_items.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<int>(i);
        ApplyOptionsToRows(rows, m_defaults);
    });
}

void CFileListPage::OnEditItem()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || m_bRunning || m_bCounting)
        return;
    const ConversionOptions& first = m_items[static_cast<size_t>(rows.front())];
    std::string caption = "Settings - " + first.path;
    if (rows.size() > 1)
        caption += "..." + m_items[static_cast<size_t>(rows.back())].path;
    const SettingsEditor& editor = Editor();
    caption = CutToBytes(caption, 511);
    const bool confirmed = editor ? editor(this, first, QString::fromStdString(caption), kSettingsModeItem)
                                  : RunSettingsDialog(this, first, caption, kSettingsModeItem);
    if (!confirmed)
        return;
    ApplyOptionsToRows(rows, theApp.m_EditOptions);
}

void CFileListPage::ApplyOptionsToRows(const std::vector<int>& rows, const ConversionOptions& options)
{
    if (rows.empty())
        return;
    CountBatch batch;
    for (int row : rows)
        batch.requests.push_back({m_items[static_cast<size_t>(row)].path, options.password});
    batch.apply = [this, rows, options](size_t index, int count) {
        const int row = rows[index];
        ConversionOptions& record = m_items[static_cast<size_t>(row)];
        const std::string path = record.path;
        record = options;
        record.path = path;
        record.pageCount = count;
        WriteRowTexts(row);
        m_list->SetItemText(row, kColStatus, QString::fromLatin1(kNewRowStatus));
    };
    CountPagesThen(std::move(batch));
}

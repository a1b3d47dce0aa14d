#include "controls/folder_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include <functional>

namespace {

// Distances of the added controls from the dialog's bottom and right edges.
constexpr int kBottomGap = 55;
constexpr int kRightGap = 23;
// Room left between the folder view and the buttons for the added controls.
constexpr int kOptionRowHeight = 36;

const QRect kCheckBoxPlace(17, 220, 160, 21);
const QRect kFilterListPlace(229, 220, 74, 21);

// Keeps the added controls anchored whenever the dialog is resized.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QObject* parent, std::function<void()> onResize) : QObject(parent), m_onResize(std::move(onResize)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            m_onResize();
        return false;
    }

private:
    std::function<void()> m_onResize;
};

QFont OptionsFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    return font;
}

}  // namespace

CFolderPicker::CFolderPicker(QWidget* owner, int variant, const QString& title, const QString& initialFolder,
                             bool includeSubfolders, int filterIndex, unsigned flags, const QString& root)
    : m_includeSubfolders(includeSubfolders ? 1 : 0),
      m_filterIndex(filterIndex),
      m_variant(variant == kSubfolderVariant ? kSubfolderVariant : kFilterVariant)
{
    SetOwner(owner);
    SetRoot(root);
    SetTitle(title);
    SetInitialFolder(initialFolder);
    SetFlags(flags == 0 ? kDefaultFlags : flags);
}

CFolderPicker::~CFolderPicker() = default;

void CFolderPicker::SetOwner(QWidget* owner)
{
    if (!m_browser)
        m_owner = owner;
}

void CFolderPicker::SetRoot(const QString& root)
{
    if (!m_browser)
        m_root = root;
}

void CFolderPicker::SetFlags(unsigned flags)
{
    if (!m_browser)
        m_flags = flags;
}

void CFolderPicker::SetTitle(const QString& title)
{
    if (!m_browser)
        m_title = title;
}

void CFolderPicker::SetInitialFolder(const QString& folder)
{
    if (!m_browser)
        m_initialFolder = folder;
}

const QStringList& CFolderPicker::FilterNames()
{
    static const QStringList names = {
        "All Support", "BMP",  "GIF",   "JPG",  "PNG",  "ICO",  "TIF",   "TGA",  "PCX",  "WBMP", "WMF",
        "EMF",         "JP2",  "JPC",   "PGX",  "PNM",  "RAS",  "JBG",   "MNG",  "SKA",  "RAW",  "PSD",
        "ART",         "AVS",  "CALS",  "CUR",  "CUT",  "DCM",  "DCX",   "DIB",  "DPX",  "FAX",  "FITS",
        "JNG",         "MAT",  "MONO",  "OTB",  "P7",   "PALM", "PDB",   "PAM",  "PBM",  "PGM",  "PPM",
        "PCD",         "PICON", "PICT", "PIX",  "PTIF", "PWP",  "RLA",   "RLE",  "SCT",  "SFW",  "SGI",
        "SUN",         "TIM",  "VICAR", "VIFF", "WPG",  "XBM",  "XCF",   "XPM",  "XWD"};
    return names;
}

bool CFolderPicker::Browse()
{
    QFileDialog dialog(m_owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowTitle(m_title);
    if (!m_root.isEmpty())
        dialog.setDirectory(m_root);
    if (auto* newFolder = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton")))
        newFolder->setVisible(!(m_flags & kNoNewFolderButton));
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [this](const QString& path) { OnSelChanged(path); });
    // The options are read while the dialog still stands, when it is confirmed.
    QObject::connect(&dialog, &QDialog::accepted, &dialog, [this] { ReadOptions(); });

    m_browser = &dialog;
    if (m_variant == kSubfolderVariant)
        InitSubfolderVariant();
    else
        InitFilterVariant();

    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (chosen)
        m_resultPath = dialog.selectedFiles().value(0);
    m_browser = nullptr;
    m_checkBox = nullptr;
    m_filterList = nullptr;
    m_anchor = nullptr;
    return chosen;
}

void CFolderPicker::SetSelection(const QString& path)
{
    if (m_browser && !path.isEmpty())
        m_browser->setDirectory(path);
}

void CFolderPicker::OnSelChanged(const QString& path)
{
    if (m_browser)
        m_resultPath = path;
}

void CFolderPicker::MakeRoomForOptions()
{
    // The file name and type rows give way to the added controls, and the
    // buttons go below them, as in a folder browser.
    for (const char* name : {"fileNameLabel", "fileNameEdit", "fileTypeLabel", "fileTypeCombo"}) {
        if (auto* w = m_browser->findChild<QWidget*>(QLatin1String(name)))
            w->hide();
    }
    auto* grid = qobject_cast<QGridLayout*>(m_browser->layout());
    auto* buttons = m_browser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!grid || !buttons)
        return;
    const int columns = grid->columnCount();
    const int row = grid->rowCount();
    grid->removeWidget(buttons);
    buttons->setOrientation(Qt::Horizontal);
    grid->addItem(new QSpacerItem(0, kOptionRowHeight, QSizePolicy::Minimum, QSizePolicy::Fixed), row, 0, 1, columns);
    grid->addWidget(buttons, row + 1, 0, 1, columns);
}

void CFolderPicker::InitSubfolderVariant()
{
    if (!m_browser)
        return;
    AddCheckBox();
    StartAnchoring();
}

void CFolderPicker::InitFilterVariant()
{
    if (!m_browser)
        return;
    AddCheckBox();
    m_filterList = new QComboBox(m_browser);
    m_filterList->setObjectName(QStringLiteral("formatFilter"));
    m_filterList->setAccessibleName(QStringLiteral("Format Filter"));
    m_filterList->addItems(FilterNames());
    m_filterList->setGeometry(kFilterListPlace);
    m_filterList->setCurrentIndex(m_filterIndex);
    m_filterList->setFont(OptionsFont());
    m_filterList->show();
    StartAnchoring();
}

void CFolderPicker::AddCheckBox()
{
    SetSelection(m_initialFolder);
    MakeRoomForOptions();
    m_checkBox = new QCheckBox(QStringLiteral(" Include Subfolder"), m_browser);
    m_checkBox->setObjectName(QStringLiteral("includeSubfolder"));
    m_checkBox->setGeometry(kCheckBoxPlace);
    m_checkBox->setFont(OptionsFont());
    m_checkBox->setChecked(m_includeSubfolders != 0);
    m_checkBox->show();
}

void CFolderPicker::StartAnchoring()
{
    m_anchor = new ResizeWatcher(m_browser, [this] { Relayout(); });
    m_browser->installEventFilter(m_anchor);
    Relayout();
}

void CFolderPicker::ReadOptions()
{
    if (!m_browser)
        return;
    if (m_checkBox)
        m_includeSubfolders = m_checkBox->isChecked() ? 1 : 0;
    if (m_variant == kFilterVariant && m_filterList)
        m_filterIndex = m_filterList->currentIndex();
}

void CFolderPicker::Relayout()
{
    if (!m_browser)
        return;
    const QRect d = m_browser->rect();
    if (m_checkBox) {
        const QRect c = m_checkBox->geometry();
        const int dy = d.height() - kBottomGap - (c.y() + c.height());
        if (dy != 0)
            m_checkBox->move(c.x(), c.y() + dy);
    }
    if (m_filterList) {
        const QRect m = m_filterList->geometry();
        const int dy = d.height() - kBottomGap - (m.y() + m.height());
        const int dx = d.width() - kRightGap - (m.x() + m.width());
        if (dx != 0 || dy != 0)
            m_filterList->move(m.x() + dx, m.y() + dy);
    }
}

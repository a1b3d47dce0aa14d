#include "app/gui/settings_dialog.h"

#include "app/gui/settings_dialog_template.h"
#include "app/gui/skin.h"
#include "app/gui/spin_buttons.h"
#include "controls/key_filter.h"
#include "engine/pdfconv.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/user_feedback.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>

#include <algorithm>

using namespace settings_ids;

namespace {

constexpr int kSizeDigits = 4;     // width and height
constexpr int kCounterDigits = 4;
constexpr int kPatternLength = 256;
constexpr int kCounterMaximum = 9999;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

template <typename T>
T* Find(const QWidget* dialog, int id)
{
    return qobject_cast<T*>(platform::FindControl(dialog, id));
}

void Fill(QComboBox* box, const auto& entries)
{
    box->clear();
    for (const auto& e : entries)
        box->addItem(Q(std::string(e)));
}

bool Holds(const QComboBox* box, const std::vector<std::string>& entries)
{
    if (box->count() != static_cast<int>(entries.size()))
        return false;
    for (int k = 0; k < box->count(); ++k) {
        if (S(box->itemText(k)) != entries[k])
            return false;
    }
    return true;
}

// The limit stops typing only: a longer number from the record is shown whole.
void SetLimitedText(QLineEdit* edit, const std::string& text, int limit)
{
    const QString q = Q(text);
    edit->setMaxLength(std::max<int>(limit, q.size()));
    if (edit->text() != q)
        edit->setText(q);
}

void SetText(QLineEdit* edit, const std::string& text)
{
    const QString q = Q(text);
    if (edit->text() != q)
        edit->setText(q);
}

// -1 checks no button; an exclusive group will not uncheck its last button.
void CheckInGroup(QButtonGroup* group, int id)
{
    if (group->checkedId() == id)
        return;
    if (QAbstractButton* b = group->button(id)) {
        b->setChecked(true);
        return;
    }
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

}  // namespace

CSettingsDialog::CSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setFont(skin::DialogFont());
    platform::BuildDialog(this, SettingsDialogTemplate(), [](const platform::ControlTemplate& c, QWidget* p) -> QWidget* {
        if (c.id == kJpegSlider || c.id == kTiffSlider) {
            auto* slider = new QSlider(Qt::Horizontal, p);
            slider->setRange(0, 100);
            return slider;
        }
        if (c.id == kCounterSpin)
            return new CSpinButtons(p);
        return nullptr;
    });
    setFixedSize(size());

    m_password = Find<QLineEdit>(this, kPassword);
    m_range = Find<QLineEdit>(this, kRangeEdit);
    m_cbType = Find<QComboBox>(this, kType);
    m_cbColors = Find<QComboBox>(this, kColors);
    m_sliderJpeg = Find<QSlider>(this, kJpegSlider);
    m_jpegLabel = Find<QLabel>(this, kJpegLabel);
    m_sliderTiff = Find<QSlider>(this, kTiffSlider);
    m_tiffLabel = Find<QLabel>(this, kTiffLabel);
    m_multiPage = Find<QCheckBox>(this, kMultiPage);
    m_cmyk = Find<QCheckBox>(this, kCmyk);
    m_customSize = Find<QCheckBox>(this, kCustomSize);
    m_cbSize = Find<QComboBox>(this, kSize);
    m_width = Find<QLineEdit>(this, kWidth);
    m_height = Find<QLineEdit>(this, kHeight);
    m_cbXDpi = Find<QComboBox>(this, kXDpi);
    m_cbYDpi = Find<QComboBox>(this, kYDpi);
    m_cbRotate = Find<QComboBox>(this, kRotate);
    m_rename = Find<QCheckBox>(this, kRename);
    m_pattern = Find<QLineEdit>(this, kPattern);
    m_counter = Find<QLineEdit>(this, kCounter);
    m_spinCounter = Find<CSpinButtons>(this, kCounterSpin);

    // Each radio group of its own, so that a page choice and a compression
    // choice never clear each other.
    m_pages = new QButtonGroup(this);
    for (int k = 0; k < 6; ++k)
        m_pages->addButton(Find<QRadioButton>(this, kPageRadios[k]), k);
    m_compression = new QButtonGroup(this);
    for (int k = 0; k < 8; ++k)
        m_compression->addButton(Find<QRadioButton>(this, kCompressionRadios[k]), k);

    m_password->setEchoMode(QLineEdit::Password);
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (QLineEdit* edit : {m_width, m_height, m_counter})
        edit->setValidator(digits);
    m_width->setAlignment(Qt::AlignRight);
    m_height->setAlignment(Qt::AlignRight);
    m_spinCounter->SetBuddy(m_counter);

    Fill(m_cbSize, kSizeListTexts);
    Fill(m_cbXDpi, kDpiListTexts);
    Fill(m_cbYDpi, kDpiListTexts);
    Fill(m_cbRotate, kRotateListTexts);

    connect(Find<QPushButton>(this, 1), &QPushButton::clicked, this, &CSettingsDialog::accept);
    connect(Find<QPushButton>(this, 2), &QPushButton::clicked, this, &CSettingsDialog::reject);
    connect(m_pages, &QButtonGroup::idClicked, this, [this](int id) {
        Handle(id == kPagesCustom ? &CSettingsDialogModel::OnCustomRange : &CSettingsDialogModel::OnPresetPages);
    });
    connect(m_compression, &QButtonGroup::idClicked, this, [this](int id) {
        Handle(id == PCCOMP_JPEG ? &CSettingsDialogModel::OnCompressionJpeg : &CSettingsDialogModel::OnCompressionOther);
    });
    connect(m_rename, &QCheckBox::clicked, this, [this] { Handle(&CSettingsDialogModel::OnRename); });
    connect(m_customSize, &QCheckBox::clicked, this, [this] { Handle(&CSettingsDialogModel::OnCustomSize); });
    connect(m_multiPage, &QCheckBox::clicked, this, [this] { Handle(&CSettingsDialogModel::OnMultiPage); });
    connect(m_cmyk, &QCheckBox::clicked, this, [this] { Handle(&CSettingsDialogModel::OnCmyk); });
    connect(m_cbSize, &QComboBox::activated, this, [this] { Handle(&CSettingsDialogModel::OnSizeChange); });
    connect(m_cbType, &QComboBox::activated, this, [this] { Handle(&CSettingsDialogModel::OnTypeChange); });
    connect(m_cbColors, &QComboBox::activated, this, [this] { Handle(&CSettingsDialogModel::OnColorChange); });
    connect(m_sliderJpeg, &QSlider::valueChanged, this,
            [this](int v) { m_jpegLabel->setText(Q(CSettingsDialogModel::QualityLabel(v))); });
    connect(m_sliderTiff, &QSlider::valueChanged, this,
            [this](int v) { m_tiffLabel->setText(Q(CSettingsDialogModel::QualityLabel(v))); });

    controls::SetPreTranslateFilter(this, [this](QObject* target, QKeyEvent* event) {
        return FilterRangeKeys(target, event);
    });
}

void CSettingsDialog::SetOptions(const ConversionOptions& options, const std::string& caption, int mode)
{
    m_model.SetOptions(options, caption, mode);
}

int CSettingsDialog::DoModal()
{
    return exec() == QDialog::Accepted ? kResultOk : kResultCancel;
}

QWidget* CSettingsDialog::Control(int id) const { return platform::FindControl(this, id); }

void CSettingsDialog::showEvent(QShowEvent* event)
{
    if (!m_initialized) {
        m_initialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSettingsDialog::OnInitDialog()
{
    setWindowTitle(Q(m_model.Caption()));
    m_pattern->setMaxLength(kPatternLength);
    m_spinCounter->SetRange(0, kCounterMaximum);
    m_model.Init();
    Fill(m_cbType, m_model.TypeList());
    Push();
}

void CSettingsDialog::Pull()
{
    SettingsDialogValues& v = m_model.values();
    v.password = S(m_password->text());
    v.pages = m_pages->checkedId();
    v.range = S(m_range->text());
    v.type = m_cbType->currentIndex();
    v.color = m_cbColors->currentIndex();
    v.compression = m_compression->checkedId();
    v.jpegQuality = m_sliderJpeg->value();
    v.tiffQuality = m_sliderTiff->value();
    v.multiPage = m_multiPage->isChecked();
    v.cmyk = m_cmyk->isChecked();
    v.customSize = m_customSize->isChecked();
    v.size = m_cbSize->currentIndex();
    v.width = S(m_width->text());
    v.height = S(m_height->text());
    v.xdpi = m_cbXDpi->currentIndex();
    v.ydpi = m_cbYDpi->currentIndex();
    v.rotate = m_cbRotate->currentIndex();
    v.rename = m_rename->isChecked();
    v.pattern = S(m_pattern->text());
    v.counter = S(m_counter->text());
}

void CSettingsDialog::Push()
{
    const SettingsDialogValues& v = m_model.values();
    SetText(m_password, v.password);
    CheckInGroup(m_pages, v.pages);
    SetText(m_range, v.range);
    m_cbType->setCurrentIndex(v.type);
    if (!Holds(m_cbColors, m_model.ColorList()))
        Fill(m_cbColors, m_model.ColorList());
    m_cbColors->setCurrentIndex(v.color);
    CheckInGroup(m_compression, v.compression);
    m_sliderJpeg->setValue(v.jpegQuality);
    m_jpegLabel->setText(Q(CSettingsDialogModel::QualityLabel(m_sliderJpeg->value())));
    m_sliderTiff->setValue(v.tiffQuality);
    m_tiffLabel->setText(Q(CSettingsDialogModel::QualityLabel(m_sliderTiff->value())));
    m_multiPage->setChecked(v.multiPage);
    m_cmyk->setChecked(v.cmyk);
    m_customSize->setChecked(v.customSize);
    m_cbSize->setCurrentIndex(v.size);
    SetLimitedText(m_width, v.width, kSizeDigits);
    SetLimitedText(m_height, v.height, kSizeDigits);
    m_cbXDpi->setCurrentIndex(v.xdpi);
    m_cbYDpi->setCurrentIndex(v.ydpi);
    m_cbRotate->setCurrentIndex(v.rotate);
    m_rename->setChecked(v.rename);
    SetText(m_pattern, v.pattern);
    SetLimitedText(m_counter, v.counter, kCounterDigits);

    for (int id : m_model.ControlIds()) {
        if (QWidget* w = Control(id)) {
            w->setEnabled(m_model.IsEnabled(id));
            w->setHidden(!m_model.IsVisible(id));
        }
    }
}

void CSettingsDialog::Handle(void (CSettingsDialogModel::*handler)())
{
    Pull();
    (m_model.*handler)();
    Push();
}

void CSettingsDialog::accept()
{
    Pull();
    const SettingsOkResult result = m_model.OnOK();
    if (!result.accepted) {
        platform::ShowMessageBox(this, QString::fromUtf8(result.message), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    QDialog::accept();
}

bool CSettingsDialog::FilterRangeKeys(QObject* target, QKeyEvent* event) const
{
    if (target != m_range || event->type() != QEvent::KeyPress)
        return false;
    if (event->modifiers() & Qt::ShiftModifier)
        return true;
    const int key = event->key();
    const bool passes = key == Qt::Key_Backspace || key == Qt::Key_Delete || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
                        key == Qt::Key_Minus || key == Qt::Key_Comma;
    return !passes;
}

bool RunSettingsDialog(QWidget* parent, const ConversionOptions& options, const std::string& caption, int mode)
{
    CSettingsDialog dialog(parent ? parent->window() : nullptr);
    dialog.SetOptions(options, caption, mode);
    return dialog.DoModal() == CSettingsDialog::kResultOk;
}

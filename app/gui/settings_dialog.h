// The settings dialog: one ConversionOptions record edited for the defaults
// (the settings file) or for list rows (theApp.m_EditOptions).
#pragma once

#include "app/core/settings_dialog_model.h"

#include <QDialog>

#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class CSpinButtons;

class CSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // What DoModal answers.
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;

    // Works on theApp's edition, settings file and item record.
    explicit CSettingsDialog(QWidget* parent = nullptr);

    // The record to show, the window caption, and where OK stores
    // (kSettingsModeFile or kSettingsModeItem). Called before DoModal.
    void SetOptions(const ConversionOptions& options, const std::string& caption, int mode);
    // kResultOk after a successful OK, else kResultCancel.
    int DoModal();

    // The control with a template id.
    QWidget* Control(int id) const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // Copies the widgets into the model and back around a handler.
    void Pull();
    void Push();
    void Handle(void (CSettingsDialogModel::*handler)());
    bool FilterRangeKeys(QObject* target, QKeyEvent* event) const;

    CSettingsDialogModel m_model;
    bool m_initialized = false;

    QLineEdit* m_password;
    QButtonGroup* m_pages;
    QLineEdit* m_range;
    QComboBox* m_cbType;
    QComboBox* m_cbColors;
    QButtonGroup* m_compression;
    QSlider* m_sliderJpeg;
    QLabel* m_jpegLabel;
    QSlider* m_sliderTiff;
    QLabel* m_tiffLabel;
    QCheckBox* m_multiPage;
    QCheckBox* m_cmyk;
    QCheckBox* m_customSize;
    QComboBox* m_cbSize;
    QLineEdit* m_width;
    QLineEdit* m_height;
    QComboBox* m_cbXDpi;
    QComboBox* m_cbYDpi;
    QComboBox* m_cbRotate;
    QCheckBox* m_rename;
    QLineEdit* m_pattern;
    QLineEdit* m_counter;
    CSpinButtons* m_spinCounter;
};

// Runs the dialog modally over options above parent's window; true when OK
// ended it (it has then stored by mode).
bool RunSettingsDialog(QWidget* parent, const ConversionOptions& options, const std::string& caption, int mode);

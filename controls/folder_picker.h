// Lets the user choose a folder in Qt's folder dialog, with a check box
// " Include Subfolder" and, in the filter variant, a "Format Filter" list of
// image types added to it and kept anchored near its bottom-right corner.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QObject;
class QWidget;

class CFolderPicker {
public:
    enum Variant { kFilterVariant = 1, kSubfolderVariant = 2 };
    static constexpr unsigned kDefaultFlags = 0x273;
    static constexpr unsigned kNoNewFolderButton = 0x200;

    // Variant 2 is the subfolder variant, every other value the filter one;
    // flags 0 mean the default flags.
    CFolderPicker(QWidget* owner, int variant, const QString& title, const QString& initialFolder,
                  bool includeSubfolders, int filterIndex = 0, unsigned flags = 0, const QString& root = QString());
    virtual ~CFolderPicker();
    CFolderPicker(const CFolderPicker&) = delete;
    CFolderPicker& operator=(const CFolderPicker&) = delete;

    // The setters do nothing while a browse is in progress.
    void SetOwner(QWidget* owner);
    void SetRoot(const QString& root);
    void SetFlags(unsigned flags);
    void SetTitle(const QString& title);
    void SetInitialFolder(const QString& folder);

    // Runs the dialog modally; true with a folder chosen, false when cancelled.
    bool Browse();

    QString GetFolderPath() const { return m_resultPath; }
    std::uint8_t GetIncludeSubfolders() const { return m_includeSubfolders; }
    int GetFilterIndex() const { return m_filterIndex; }

    // Selects a folder in the open dialog; nothing when no dialog is open.
    void SetSelection(const QString& path);

    int GetVariant() const { return m_variant; }
    unsigned GetFlags() const { return m_flags; }
    QString GetTitle() const { return m_title; }
    QString GetInitialFolder() const { return m_initialFolder; }
    // The dialog while a browse runs, else nullptr.
    QFileDialog* BrowserWindow() const { return m_browser; }
    QCheckBox* SubfolderCheckBox() const { return m_checkBox; }
    QComboBox* FilterList() const { return m_filterList; }

    static const QStringList& FilterNames();  // "All Support" and the 63 type names

protected:
    virtual void OnSelChanged(const QString& path);

private:
    void InitSubfolderVariant();
    void InitFilterVariant();
    void AddCheckBox();
    void StartAnchoring();
    void MakeRoomForOptions();
    void ReadOptions();
    void Relayout();

    QWidget* m_owner = nullptr;
    QString m_root;
    unsigned m_flags = kDefaultFlags;
    QString m_title;
    QString m_initialFolder;
    QString m_resultPath;
    std::uint8_t m_includeSubfolders = 0;
    int m_filterIndex = 0;
    QCheckBox* m_checkBox = nullptr;
    QComboBox* m_filterList = nullptr;
    int m_variant = kFilterVariant;
    QFileDialog* m_browser = nullptr;
    QObject* m_anchor = nullptr;
};

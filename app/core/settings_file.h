// Settings.ini: where it lives and how the pages read and write its keys.
#pragma once

#include <functional>
#include <string>

#include "platform/core/ini_store.h"
#include "app/core/settings_keys.h"

// The [Settings] section of one settings file. Nothing is cached: every read
// looks at the file, every write goes straight to it.
class CSettingsFile {
public:
    static constexpr const char* kSection = "Settings";
    // Texts are read into buffers of this many bytes ("second" into 32).
    static constexpr size_t kTextBuffer = 256;

    explicit CSettingsFile(std::string path);

    const std::string& Path() const { return m_store.Path(); }

    int GetInt(const std::string& key, int fallback) const;
    // The text cut to buffer - 1 bytes.
    std::string GetText(const std::string& key, const std::string& fallback, size_t buffer = kTextBuffer) const;

    // A key of the table with its own default and buffer.
    int Get(const SettingsNumber& key) const;
    std::string Get(const SettingsText& key) const;

    bool WriteInt(const std::string& key, int value);
    bool WriteText(const std::string& key, const std::string& text);

    // "password": the stored value is protected for the current user. A plain
    // value (written by hand or elsewhere) is taken as the password itself;
    // a protected value that does not open gives an empty password.
    std::string GetPassword() const;
    // Stores the password protected. When no protection is possible an empty
    // value is written and false returned: the password is never stored plain.
    bool WritePassword(const std::string& plain);

private:
    platform::IniStore m_store;
};

// Settings.ini beside the program when the program's folder is writable (a
// build tree or a portable copy), else in the per-user configuration folder,
// which is then created.
std::string LocateSettingsFile();
std::string LocateSettingsFile(const std::string& programFolder, const std::string& configFolder);

// The log folder of a run: "logpath" as given, or the folder that holds the
// settings file when "logpath" is empty. Ends with '/'.
std::string EffectiveLogFolder(const std::string& logpath, const std::string& settingsPath);

// The file list's "outMode": 1 means the destination folder; every other
// value means beside the source (0).
int LoadListOutputMode(const CSettingsFile& settings);

// The hand-over of changed defaults from the monitor page to the file list.
// The monitor, after its settings dialog ended with OK: "isSet" = 1.
void MarkDefaultsChanged(CSettingsFile& settings);
// The file list, on each show: when "isSet" reads 1, applyToEveryRow runs and
// "isSet" becomes 0. True when the defaults were handed over.
bool HandOverChangedDefaults(CSettingsFile& settings, const std::function<void()>& applyToEveryRow);

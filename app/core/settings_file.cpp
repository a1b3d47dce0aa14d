/*
 * Reads and writes the [Settings] section through one INI store and picks the folder where that
 * file lives. The Get overloads take name, default and buffer size from a key table entry and end
 * in GetInt or GetText, so callers that use the table agree on defaults. The free functions at the
 * end work on a path or on the class; two of them use "isSet" as a flag kept in the file, written
 * as 1 by one page and cleared by the other after it has acted.
 */
#include "app/core/settings_file.h"

#include "platform/core/config_folder.h"
#include "platform/core/data_protection.h"
#include "app/core/field_text.h"
#include "platform/core/paths.h"

#include <unistd.h>

namespace {
constexpr char kSettingsName[] = "Settings.ini";
}

CSettingsFile::CSettingsFile(std::string path) : m_store(std::move(path)) {}

int CSettingsFile::GetInt(const std::string& key, int fallback) const
{
    return m_store.GetInt(kSection, key, fallback);
}

std::string CSettingsFile::GetText(const std::string& key, const std::string& fallback, size_t buffer) const
{
    return CutToField(m_store.GetString(kSection, key, fallback), buffer);
}

int CSettingsFile::Get(const SettingsNumber& key) const
{
    return GetInt(key.key, key.fallback);
}

std::string CSettingsFile::Get(const SettingsText& key) const
{
    std::string fallback = key.fallback;
    // The home folder is known only at run time, so the table holds a flag and the real fallback
    // is built here.
    if (key.homeFallback)
        fallback = platform::HomeFolder() + "/";
    return GetText(key.key, fallback, key.buffer);
}

bool CSettingsFile::WriteInt(const std::string& key, int value)
{
    return m_store.WriteInt(kSection, key, value);
}

bool CSettingsFile::WriteText(const std::string& key, const std::string& text)
{
    return m_store.WriteString(kSection, key, text);
}

std::string CSettingsFile::GetPassword() const
{
    // The sealed text is longer than the password; only the opened password
    // has to fit the buffer.
    return CutToField(platform::UnprotectText(m_store.GetString(kSection, keys::password.key, keys::password.fallback)), kTextBuffer);
}

bool CSettingsFile::WritePassword(const std::string& plain)
{
    std::string sealed;
    const bool ok = platform::ProtectText(plain, sealed);
    // The write stands first in the && so that it runs even when sealing failed; the earlier
    // password is then overwritten instead of staying behind.
    return WriteText(keys::password.key, sealed) && ok;
}

std::string LocateSettingsFile(const std::string& programFolder, const std::string& configFolder)
{
    const std::string beside = platform::WithTrailingSlash(programFolder);
    // An empty folder is ruled out first: the bare file name would land in the working directory.
    if (!beside.empty() && platform::IsFolder(beside) && access(beside.c_str(), W_OK) == 0)
        return beside + kSettingsName;
    const std::string config = platform::WithTrailingSlash(configFolder);
    platform::CreateFolderTree(config);
    return config + kSettingsName;
}

std::string LocateSettingsFile()
{
    return LocateSettingsFile(platform::ProgramFolder(), platform::UserConfigFolder());
}

std::string EffectiveLogFolder(const std::string& logpath, const std::string& settingsPath)
{
    if (!logpath.empty())
        return platform::WithTrailingSlash(logpath);
    return platform::SplitPath(settingsPath).folder;
}

int LoadListOutputMode(const CSettingsFile& settings)
{
    return settings.Get(keys::outMode) == 1 ? 1 : 0;
}

void MarkDefaultsChanged(CSettingsFile& settings)
{
    settings.WriteText(keys::isSet.key, "1");
}

bool HandOverChangedDefaults(CSettingsFile& settings, const std::function<void()>& applyToEveryRow)
{
    if (settings.Get(keys::isSet) != 1)
        return false;
    // An empty function is skipped, but the flag is still cleared and true returned.
    if (applyToEveryRow)
        applyToEveryRow();
    // Cleared only after the callback returns: if it throws, "isSet" stays 1 and the next call
    // tries again.
    settings.WriteText(keys::isSet.key, "0");
    return true;
}

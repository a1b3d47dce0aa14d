#include "platform/core/autostart.h"

#include "platform/core/config_folder.h"
#include "platform/core/paths.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

// One argument of an Exec key: quoted, with the characters that are special
// inside quotes escaped, '%' doubled (field codes), and then every backslash
// doubled once more, as the key's value is itself an escaped string.
std::string QuotedExecArgument(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

}  // namespace

std::string AutostartEntryPath() { return UserConfigHome() + "autostart/tessaline.desktop"; }

std::string AutostartEntryText(const std::string& program)
{
    if (program.empty())
        return {};
    for (const char c : program) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return {};
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tessaline\n"
           "Exec=" + QuotedExecArgument(program) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool WriteAutostartEntry(const std::string& program)
{
    const std::string text = AutostartEntryText(program);
    if (text.empty())
        return false;
    const std::string path = AutostartEntryPath();
    return CreateFolderTree(SplitPath(path).folder) && ReplaceFileContent(path, text);
}

bool RemoveAutostartEntry()
{
    return unlink(AutostartEntryPath().c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform

/*
 * Turns the argument array into a ConvertRequest or into nothing, with no partial result.
 * ParseConvertRequest checks the frame of the command line first, then walks the options in pairs
 * and sends their numbers through ParseInt, directly or by way of ParseDensity. OutputExtension
 * stands apart and works on a path alone.
 */
#include "plugins/quillmar5/convert_request.h"

#include "platform/core/paths.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillmar5 {

namespace {

std::optional<int> ParseInt(const char* text, int low, int high)
{
    // strtol would skip leading blanks and take a sign, so the first character must be a digit.
    // Empty text ends here too.
    if (!text || !std::isdigit(static_cast<unsigned char>(*text)))
        return std::nullopt;
    // strtol reports overflow through errno and leaves it alone on success, so an old value has to
    // go first.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

// "300x200", or one number for both axes.
bool ParseDensity(const char* text, ConvertRequest& request)
{
    const char* x = std::strchr(text, 'x');
    if (!x) {
        request.densityX = request.densityY = ParseInt(text, 1, 100000);
        return request.densityX.has_value();
    }
    // "300x200" gives "300" and "200"; "300x" leaves an empty second half, which ParseInt refuses.
    const std::string first(text, x);
    request.densityX = ParseInt(first.c_str(), 1, 100000);
    request.densityY = ParseInt(x + 1, 1, 100000);
    return request.densityX && request.densityY;
}

}  // namespace

std::optional<ConvertRequest> ParseConvertRequest(int argc, const char* const* argv)
{
    if (argc < 4 || !argv || !argv[1] || std::strcmp(argv[1], "convert") != 0)
        return std::nullopt;
    for (int i = 0; i < argc; ++i) {
        if (!argv[i])
            return std::nullopt;
    }
    ConvertRequest request;
    request.input = argv[2];
    request.output = argv[argc - 1];
    if (request.input.empty() || request.output.empty())
        return std::nullopt;

    // The options fill argv[3] to argv[argc - 2]. With argc 4 the loop does not run; with argc 5 a
    // lone option finds no value and the line is refused. A repeated option overwrites the earlier
    // one.
    const int lastOption = argc - 2;
    for (int i = 3; i <= lastOption; i += 2) {
        if (i + 1 > lastOption)
            return std::nullopt;  // an option without its value
        const char* name = argv[i];
        const char* value = argv[i + 1];
        if (std::strcmp(name, "-compress") == 0) {
            request.compress = value;
        } else if (std::strcmp(name, "-density") == 0) {
            if (!ParseDensity(value, request))
                return std::nullopt;
        } else if (std::strcmp(name, "-quality") == 0) {
            request.quality = ParseInt(value, 1, 100);
            if (!request.quality)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return request;
}

std::string OutputExtension(const std::string& path)
{
    std::string extension = platform::SplitPath(path).ExtensionText();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace quillmar5

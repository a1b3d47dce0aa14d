// The "convert" command line of the library, taken apart.
#pragma once

#include <optional>
#include <string>

namespace quillmar5 {

struct ConvertRequest {
    std::string input;               // the TIFF to read
    std::string output;              // the file to write; its extension names the type
    std::optional<std::string> compress;
    std::optional<int> densityX, densityY;
    std::optional<int> quality;      // 1..100
};

// argv as the library receives it: "quillmar.dll", "convert", input, then "-compress" method,
// "-density" "XxY" and "-quality" n in any order, and the output path last. Nothing on an
// unknown option, a value out of range or a missing part.
std::optional<ConvertRequest> ParseConvertRequest(int argc, const char* const* argv);

// The output's extension in lower case, without the dot ("" when there is none).
std::string OutputExtension(const std::string& path);

}  // namespace quillmar5

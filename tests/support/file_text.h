// Whole-file reads and writes for tests that look at what a program left on disk.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace testsupport

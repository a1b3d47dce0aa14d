// Whole-file reads and writes for tests that look at what a program left on disk.
#pragma once

#include <cstdio>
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

// Everything in an open file, from its start.
inline std::string ReadStreamBytes(std::FILE* file)
{
    std::string bytes;
    std::rewind(file);
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

inline void WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace testsupport

// Runs the independent readers (netpbm, GraphicsMagick, openjpeg's and
// jbigkit's tools) on files the kit wrote, and parses what they print.
#pragma once

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace readers {

// How an independent reader turns a file into PNM: its programs run one after
// another (no shell); "{}" in an argument stands for the file's path. The PNM is
// the last program's standard output, or the file named by output when set.
struct ReaderCommand {
    std::vector<std::vector<std::string>> programs;
    std::string output;
};

// A reader that prints PNM for the file given as its one argument.
inline ReaderCommand PnmTool(const std::string& tool)
{
    return {{{tool, "{}"}}, ""};
}

inline std::string WithFile(const std::string& pattern, const std::string& file)
{
    std::string out = pattern;
    for (size_t at = out.find("{}"); at != std::string::npos; at = out.find("{}", at + file.size()))
        out.replace(at, 2, file);
    return out;
}

inline bool HaveTool(const std::string& name)
{
    return testsupport::HaveProgram(name);
}

// The readers are test dependencies installed by scripts/install-deps.sh; missing ones fail the test.
#define REQUIRE_TOOLS(...)                                                                   \
    do {                                                                                     \
        for (const char* tool_ : {__VA_ARGS__})                                              \
            ASSERT_TRUE(readers::HaveTool(tool_))                                            \
                << tool_ << " is missing: run scripts/install-deps.sh";                      \
    } while (0)

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// A decoded picture as red, green, blue bytes per pixel, top row first.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 for PBM/PGM, 3 for PPM
    char type = 0;     // '4', '5' or '6'
    std::vector<uint8_t> rgb;
};

// Parses binary PBM, PGM or PPM with one byte per sample.
inline Decoded ParsePnm(const std::string& data)
{
    Decoded d;
    size_t pos = 0;
    auto skipSpace = [&] {
        for (;;) {
            while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos])))
                ++pos;
            if (pos < data.size() && data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n')
                    ++pos;
                continue;
            }
            break;
        }
    };
    auto number = [&] {
        skipSpace();
        long value = 0;
        while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos])))
            value = value * 10 + (data[pos++] - '0');
        return static_cast<int>(value);
    };
    if (data.size() < 3 || data[0] != 'P')
        return d;
    d.type = data[1];
    pos = 2;
    d.width = number();
    d.height = number();
    int maxval = 1;
    if (d.type != '4')
        maxval = number();
    ++pos;  // the single white space before the raster
    // Samples are kept as they are: openjpeg's tools print the grey of a PGX with a
    // maxval of the largest level they saw, without scaling the levels.
    if (d.width <= 0 || d.height <= 0 || maxval < 1 || maxval > 255)
        return d;
    const size_t pixels = static_cast<size_t>(d.width) * static_cast<size_t>(d.height);
    d.rgb.resize(pixels * 3);
    if (d.type == '4') {
        d.channels = 1;
        const size_t rowBytes = static_cast<size_t>((d.width + 7) / 8);
        if (data.size() < pos + rowBytes * d.height)
            return d;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const uint8_t byte = static_cast<uint8_t>(data[pos + y * rowBytes + x / 8]);
                const uint8_t v = (byte >> (7 - x % 8)) & 1 ? 0 : 255;
                const size_t i = (static_cast<size_t>(y) * d.width + x) * 3;
                d.rgb[i] = d.rgb[i + 1] = d.rgb[i + 2] = v;
            }
    } else if (d.type == '5') {
        d.channels = 1;
        if (data.size() < pos + pixels)
            return d;
        for (size_t i = 0; i < pixels; ++i)
            d.rgb[3 * i] = d.rgb[3 * i + 1] = d.rgb[3 * i + 2] = static_cast<uint8_t>(data[pos + i]);
    } else if (d.type == '6') {
        d.channels = 3;
        if (data.size() < pos + pixels * 3)
            return d;
        for (size_t i = 0; i < pixels * 3; ++i)
            d.rgb[i] = static_cast<uint8_t>(data[pos + i]);
    } else {
        return d;
    }
    d.ok = true;
    return d;
}

// Decodes a file with a reader; an empty reader decodes nothing.
inline Decoded DecodeWith(const ReaderCommand& reader, const std::string& file)
{
    std::string pnm;
    for (const std::vector<std::string>& program : reader.programs) {
        std::vector<std::string> argv;
        for (const std::string& arg : program)
            argv.push_back(WithFile(arg, file));
        const testsupport::ProgramResult r = testsupport::RunProgram(argv);
        if (r.status != 0)
            return Decoded{};
        pnm = r.out;
    }
    if (reader.programs.empty())
        return Decoded{};
    if (!reader.output.empty())
        pnm = ReadFile(WithFile(reader.output, file));
    return ParsePnm(pnm);
}

// What GraphicsMagick's identify -verbose says about a file.
struct Identity {
    bool ok = false;
    std::string format;
    int width = 0;
    int height = 0;
    double dpiX = 0;
    double dpiY = 0;
    std::string interlace;
    int colours = 0;  // "Colors:" of palette classes, 0 when not given
    std::string text;
};

inline Identity Identify(const std::string& path)
{
    Identity id;
    const testsupport::ProgramResult r = testsupport::RunProgram({"gm", "identify", "-verbose", path});
    if (r.status != 0)
        return id;
    id.text = r.out;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        const std::string item = line.substr(start);
        int w, h;
        double x, y;
        char unit[32] = {};
        if (std::sscanf(item.c_str(), "Geometry: %dx%d", &w, &h) == 2 && id.width == 0) {
            id.width = w;
            id.height = h;
        } else if (std::sscanf(item.c_str(), "Resolution: %lfx%lf %31s", &x, &y, unit) == 3) {
            const double factor = std::string(unit).find("centimeter") != std::string::npos ? 2.54 : 1.0;
            id.dpiX = x * factor;
            id.dpiY = y * factor;
        } else if (item.rfind("Interlace: ", 0) == 0) {
            id.interlace = item.substr(11);
        } else if (item.rfind("Colors: ", 0) == 0 && id.colours == 0) {
            id.colours = std::atoi(item.c_str() + 8);
        } else if (item.rfind("Format: ", 0) == 0 && id.format.empty()) {
            id.format = item.substr(8, item.find(' ', 8) - 8);
        }
    }
    id.ok = id.width > 0;
    return id;
}

// A folder of its own under /tmp, removed with its files at the end.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/tess_codecs_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made ? made : "/tmp";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (m_path != "/tmp")
            std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Mean absolute difference over all samples of two RGB buffers of the same size.
inline double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return sum / static_cast<double>(a.size());
}

// Distinct colours of an RGB buffer.
inline size_t CountColours(const std::vector<uint8_t>& rgb)
{
    std::vector<uint32_t> seen;
    seen.reserve(rgb.size() / 3);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        seen.push_back((uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2]);
    std::sort(seen.begin(), seen.end());
    return static_cast<size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

inline bool AllGrey(const std::vector<uint8_t>& rgb)
{
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] != rgb[i + 1] || rgb[i] != rgb[i + 2])
            return false;
    return true;
}

}  // namespace readers

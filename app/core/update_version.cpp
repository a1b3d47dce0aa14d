#include "app/core/update_version.h"

#include "platform/core/c_numbers.h"

#include <charconv>
#include <cstdio>

#ifndef TESS_UPDATE_HOST
#define TESS_UPDATE_HOST "www.quillmar.example"
#endif
#ifndef TESS_SUPPORT_ADDRESS
#define TESS_SUPPORT_ADDRESS "support@quillmar.example"
#endif
#ifndef TESS_MAKER_NOTICE
#define TESS_MAKER_NOTICE "Made by Quillmar."
#endif

namespace update {
namespace {

std::string OnHost(const char* path) { return std::string("http://") + TESS_UPDATE_HOST + path; }

}  // namespace

std::string ProductPageUrl() { return OnHost("/tessa-line.html"); }
std::string VersionFileUrl() { return OnHost("/update/tessaline.txt"); }
std::string DownloadUrl() { return OnHost("/bin/tessaline.exe"); }
std::string SupportAddress() { return TESS_SUPPORT_ADDRESS; }
std::string SupportMailLink() { return std::string("mailto:") + TESS_SUPPORT_ADDRESS; }
std::string MakerNotice() { return TESS_MAKER_NOTICE; }

std::string AboutVersionLine() { return std::string("Quillmar ") + kProductName + "  -  " + kVersionText; }

std::string VersionLabel(float version)
{
    std::string text = "v " + platform::FormatFixedC(static_cast<double>(version), 1);
    if (text.size() < kVersionBuffer)
        return text;
    char shortest[kVersionBuffer - 2];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, version, std::chars_format::scientific);
    return "v " + std::string(shortest, written.ptr);
}

float ParseVersionFile(const std::string& body) { return static_cast<float>(platform::ParseLeadingDoubleC(body)); }

bool IsNewerVersion(float version) { return version > kProgramVersion; }

}  // namespace update

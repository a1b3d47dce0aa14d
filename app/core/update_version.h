// The program's version, the maker's addresses fixed at build time, and the
// version texts of the update check.
#pragma once

#include <string>

namespace update {

// Compared in single precision, as the version file's number is.
inline constexpr float kProgramVersion = 7.1f;
inline constexpr const char* kVersionText = "Version: 7.1";
inline constexpr const char* kProductName = "Tessaline";

// Version texts are made for a buffer of this many bytes, zero included.
inline constexpr size_t kVersionBuffer = 32;

// "http://HOST/tessa-line.html", "http://HOST/update/tessaline.txt",
// "http://HOST/bin/tessaline.exe" on the build's update host.
std::string ProductPageUrl();
std::string VersionFileUrl();
std::string DownloadUrl();
// The support e-mail address and its link target ("mailto:...").
std::string SupportAddress();
std::string SupportMailLink();
// The one line naming the maker.
std::string MakerNotice();

// "Quillmar Tessaline  -  Version: 7.1".
std::string AboutVersionLine();

// "v 7.1": one decimal in the C locale. A value whose text would not fit the
// version buffer is written in its shortest exponent form instead.
std::string VersionLabel(float version);

// The version file's body read as its leading number (C locale), 0 when it
// does not begin with one.
float ParseVersionFile(const std::string& body);

// A newer version than this program's; false for equal, lower and NaN.
bool IsNewerVersion(float version);

}  // namespace update

// What the file list shows for a row: the texts of its Pages, Range and
// Image Files columns, worked out from the row's record.
#pragma once

#include "app/core/conversion_options.h"

#include <optional>
#include <string>

inline constexpr const char* kRestrictedText = "Restricted";
inline constexpr const char* kNewRowStatus = "-";

struct FileListRowTexts {
    std::string pages;                 // "Restricted" for PCERR_PASSWORD, else the count
    std::optional<std::string> range;  // none for a selPages outside 0..5: the cell keeps its text
    std::string imageFiles;            // the preview when the count is positive, else empty
};

// The texts of record's columns; the preview's extension is that of the
// effective output type for the edition's outputTypeCode.
FileListRowTexts MakeRowTexts(const ConversionOptions& record, int outputTypeCode);

// The first and the last of the names that record's conversion writes, with
// ext (".tif"): "report.tif" for a multi-page TIFF, "report0001~report0012.tif"
// when numbered (also for one page of all pages), "A~B.tif" or "A.tif" from the
// pattern, empty when no page is selected. At most 255 bytes.
std::string PreviewOutputNames(const ConversionOptions& record, const std::string& ext);

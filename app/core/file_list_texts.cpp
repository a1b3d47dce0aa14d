#include "app/core/file_list_texts.h"

#include "app/core/conversion_job.h"
#include "app/core/field_text.h"
#include "app/core/name_pattern.h"
#include "app/core/type_extensions.h"
#include "engine/pdfconv.h"
#include "platform/core/paths.h"

#include <cstdio>
#include <strings.h>
#include <vector>

namespace {

constexpr size_t kMaxPreview = 255;

constexpr const char* kRangeTexts[] = {"All Pages", "Even Pages", "Odd Pages", "First Page", "Last Page"};

std::string Numbered(const std::string& name, int number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return name + digits;
}

std::string Preview(const ConversionOptions& record, const std::string& ext)
{
    const std::string name = platform::SplitPath(record.path).name;
    if (record.multpage == 1 && strcasecmp(ext.c_str(), ".tif") == 0)
        return name + ext;

    std::vector<int> pages;
    SelectPages(record, record.pageCount, pages);
    const int count = static_cast<int>(pages.size());
    if (count <= 0)
        return {};

    if (record.rename == 1) {
        CNamePattern pattern;
        pattern.SetSource(record.path, record.pattern);
        const std::string first = pattern.Expand(record.counter);
        if (count == 1)
            return first + ext;
        return first + "~" + pattern.Expand(PatternCounter(record.counter, count - 1)) + ext;
    }
    // All pages show the range even for a one-page file.
    if (count == 1 && record.selPages != kPagesAll)
        return Numbered(name, 1) + ext;
    return Numbered(name, 1) + "~" + Numbered(name, count) + ext;
}

}  // namespace

std::string PreviewOutputNames(const ConversionOptions& record, const std::string& ext)
{
    return CutToBytes(Preview(record, ext), kMaxPreview);
}

FileListRowTexts MakeRowTexts(const ConversionOptions& record, int outputTypeCode)
{
    FileListRowTexts texts;
    texts.pages = record.pageCount == PCERR_PASSWORD ? kRestrictedText : std::to_string(record.pageCount);
    if (record.selPages >= kPagesAll && record.selPages < kPagesCustom)
        texts.range = kRangeTexts[record.selPages];
    else if (record.selPages == kPagesCustom)
        texts.range = record.pagecustom;
    if (record.pageCount > 0) {
        std::string ext;
        GetTypeExtension(TypeIndex{GetEffectiveOutputType(record.type, outputTypeCode)}, ext);
        texts.imageFiles = PreviewOutputNames(record, ext);
    }
    return texts;
}

// The conversion itself: the input TIFF read into GraphicsMagick, written as the type that the
// output path's extension names.
#pragma once

#include "plugins/quillmar5/convert_request.h"

namespace quillmar5 {

// True when the output file was written. Otherwise nothing is left at the output path. The
// output path is only ever opened as a plain file by this code: the image library never sees it.
// Needs InitializeMagick first.
bool Convert(const ConvertRequest& request);

}  // namespace quillmar5

#pragma once

#include <string>

#include "core/paths.h"
#include "scan/scan_result.h"

namespace dustora::scan {

// Puts a new scan of one folder of `result` in place of what `result` held
// of it: the folder's totals and every folder inside it replaced by
// `fresh`'s, the totals of each folder above it and of the root raised or
// lowered by the difference, its big files, unreadable and cloud folders
// replaced by those `fresh` found. With no `fresh` the folder is gone: it and
// everything inside it leave the result and the totals above fall.
//
// `folder` is named as the result names it, and `fresh` names its paths the
// same way (a scan of that path). The file count and the category totals
// follow too when the result keeps them folder by folder, as a walk does; a
// result without those records (a saved scan) keeps its whole-root ones.
void splice_folder(ScanResult& result, const std::string& folder, const ScanResult* fresh,
                   paths::Style style = paths::native_style);

}  // namespace dustora::scan

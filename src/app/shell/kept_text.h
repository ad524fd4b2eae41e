#pragma once

#include <QString>
#include <vector>

#include "cleaner/cleaner.h"

namespace dustora::app {

// The folders a clearing kept whole, for its report box: a sentence that
// says why, then the first five, one per line.
QString kept_whole(const std::vector<cleaner::ItemFailure>& kept);

}  // namespace dustora::app

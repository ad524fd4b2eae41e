/*
 * Turns byte counts into display text through fileinfo; the conversion to double is exact up to
 * 2^53 bytes.
 */
#include "app/shell/size_texts.h"

#include "fileinfo/size_text.h"

namespace dustora::app {

QString size_cell(std::uint64_t bytes) {
    return QString::fromStdString(fileinfo::human_size(static_cast<double>(bytes)));
}

QString ar_size_text(std::uint64_t bytes) {
    return QString::fromStdString(fileinfo::ar_size(static_cast<double>(bytes)));
}

}  // namespace dustora::app

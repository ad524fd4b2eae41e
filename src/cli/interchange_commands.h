#pragma once

#include <ostream>
#include <string>

#include "interchange/tree_export.h"

namespace dustora::cli {

// `dustora-cli scan PATH --export ncdu|csv FILE`: walks PATH as the scan
// does and writes it to FILE ("-": standard output), gzip-compressed when
// FILE ends in ".gz"; with a FILE, prints {"export", "format", "folders",
// "files"}. Exit code 1 with a sentence when PATH is not a folder or FILE
// could not be written.
int export_command(const std::string& target, interchange::ExportFormat format,
                   const std::string& file, unsigned readers, std::ostream& out, std::ostream& err);

// `dustora-cli scan --import FILE [--detail] [--save]`: reads an ncdu or gdu
// export (FILE "-": standard input) and prints its result as `scan` prints
// one; with `save` keeps it in the history, at the time the file gives
// (else now), marked as imported from FILE. Exit code 1 with a sentence
// when FILE cannot be read or is not such an export, and nothing printed on
// standard output; 1 too when it could not be kept.
int import_command(const std::string& file, bool detail, bool save, std::ostream& out,
                   std::ostream& err);

}  // namespace dustora::cli

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interchange/output_bytes.h"
#include "interchange/tree_walk.h"

namespace dustora::interchange {

// Writes a walked tree in ncdu's JSON export format, version 1.2: the
// header [1, 2, {metadata}, then the root folder; a folder is an array whose
// first item is its own object. Names are written as their bytes, only `"`,
// `\` and control characters escaped, as the format keeps names as bytes.
// Zero sizes are left out, as ncdu itself writes them.
class NcduWriter : public TreeSink {
  public:
    NcduWriter(OutputBytes& out, std::string_view program_version, std::int64_t timestamp);
    void open_folder(const TreeItem& folder, std::string_view path) override;
    void item(const TreeItem& item, std::string_view path) override;
    void close_folder() override;
    // Closes the document after the root's close.
    void finish();

  private:
    void object(const TreeItem& item, bool root);

    OutputBytes& out_;
    bool root_written_ = false;
    std::string text_;
};

// A name as a JSON string of ncdu's export: its bytes as they are.
void append_ncdu_string(std::string& out, std::string_view name);

}  // namespace dustora::interchange

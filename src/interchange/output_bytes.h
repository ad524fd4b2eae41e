#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace dustora::interchange {

// Whether gzip can be written and read in this build.
bool gzip_available();

// A file name ending in ".gz" (any case) asks for gzip.
bool names_gzip(std::string_view file_name);

// Bytes written to a stream through a buffer, gzip-compressed when asked.
class OutputBytes {
  public:
    // Throws std::runtime_error when gzip is asked in a build without it.
    OutputBytes(std::ostream& out, bool gzip);
    ~OutputBytes();
    OutputBytes(const OutputBytes&) = delete;
    OutputBytes& operator=(const OutputBytes&) = delete;

    void write(std::string_view bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= flush_at)
            flush();
    }
    void put(char c) {
        buffer_.push_back(c);
        if (buffer_.size() >= flush_at)
            flush();
    }
    // Writes what is left (and the gzip trailer); false when the stream failed.
    bool finish();

  private:
    static constexpr std::size_t flush_at = 1 << 16;
    void flush();

    struct Deflater;
    std::ostream& out_;
    std::string buffer_;
    std::unique_ptr<Deflater> deflater_;
};

}  // namespace dustora::interchange

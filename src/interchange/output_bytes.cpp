/*
 * Gathers bytes in a buffer and passes them to the stream once 64 KiB are held, through zlib when
 * gzip was asked. The header's write and put call flush at that limit; finish must come last, and
 * once, because the destructor writes nothing and would drop what is still buffered.
 */
#include "interchange/output_bytes.h"

#include <cctype>
#include <stdexcept>

#ifdef DUSTORA_HAVE_ZLIB
#include <zlib.h>
#endif

namespace dustora::interchange {

bool gzip_available() {
#ifdef DUSTORA_HAVE_ZLIB
    return true;
#else
    return false;
#endif
}

bool names_gzip(std::string_view file_name) {
    if (file_name.size() < 3)
        return false;
    const std::string_view end = file_name.substr(file_name.size() - 3);
    // tolower is undefined for a negative char, hence the casts.
    return end[0] == '.' && std::tolower(static_cast<unsigned char>(end[1])) == 'g' &&
           std::tolower(static_cast<unsigned char>(end[2])) == 'z';
}

#ifdef DUSTORA_HAVE_ZLIB
struct OutputBytes::Deflater {
    z_stream stream{};
    std::string out;
    Deflater() {
        // 15 window bits plus 16: a gzip header and trailer, as gzip writes.
        if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("the compressor could not start");
        out.resize(1 << 16);
    }
    ~Deflater() { deflateEnd(&stream); }
    void run(std::string_view in, int flush, std::ostream& sink) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream.avail_in = static_cast<uInt>(in.size());
        int status = Z_OK;
        // A full output buffer means more may be waiting, so deflate runs again; with Z_FINISH it
        // also repeats while it returns Z_OK, until the trailer is out.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            status = deflate(&stream, flush);
            sink.write(out.data(), static_cast<std::streamsize>(out.size() - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status == Z_OK));
    }
};
#else
// Empty, so that unique_ptr has a complete type to destroy.
struct OutputBytes::Deflater {};
#endif

OutputBytes::OutputBytes(std::ostream& out, bool gzip) : out_(out) {
    buffer_.reserve(flush_at + 4096);
    if (!gzip)
        return;
#ifdef DUSTORA_HAVE_ZLIB
    deflater_ = std::make_unique<Deflater>();
#else
    throw std::runtime_error("this build cannot write gzip");
#endif
}

OutputBytes::~OutputBytes() = default;

void OutputBytes::flush() {
#ifdef DUSTORA_HAVE_ZLIB
    if (deflater_) {
        // zlib may hold bytes back here until finish.
        deflater_->run(buffer_, Z_NO_FLUSH, out_);
        buffer_.clear();
        return;
    }
#endif
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

bool OutputBytes::finish() {
#ifdef DUSTORA_HAVE_ZLIB
    if (deflater_) {
        // Runs even on an empty buffer, as the trailer is still owed.
        deflater_->run(buffer_, Z_FINISH, out_);
        buffer_.clear();
        out_.flush();
        return out_.good();
    }
#endif
    flush();
    out_.flush();
    // A stream's failure sticks, so this also reports earlier writes that failed.
    return out_.good();
}

}  // namespace dustora::interchange

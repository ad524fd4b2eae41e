/*
 * Hands out a stream's bytes a chunk at a time, inflating them when the first two bytes mark gzip.
 * The constructor reads the first chunk to decide and keeps it for refill() to use before reading
 * more. When refill() returns false with `failure_` still at none, the input has simply ended;
 * once a failure is set, refill() does no more work.
 */
#include "interchange/input_bytes.h"

#ifdef DUSTORA_HAVE_ZLIB
#include <zlib.h>
#endif

namespace dustora::interchange {

namespace {
constexpr std::size_t chunk = 1 << 16;
}

#ifdef DUSTORA_HAVE_ZLIB
struct InputBytes::Inflater {
    z_stream stream{};
    std::string in;
    std::uint64_t read = 0;  // compressed bytes taken
    bool ended = false;      // the last member ended with nothing after it
    Inflater() {
        // 15 allows the largest window, and the added 16 makes zlib expect a gzip header and
        // trailer.
        if (inflateInit2(&stream, 15 + 16) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream); }
};
#else
struct InputBytes::Inflater {};
#endif

InputBytes::InputBytes(std::istream& in) : in_(in) {
    buffer_.resize(chunk);
    std::string head;
    if (!read_raw(head))
        return;
    if (head.size() >= 2 && head[0] == '\x1f' && head[1] == '\x8b') {
#ifdef DUSTORA_HAVE_ZLIB
        inflater_ = std::make_unique<Inflater>();
        inflater_->in = std::move(head);
        return;
#else
        failure_ = InputFailure::gzip_unsupported;
        return;
#endif
    }
    pending_ = std::move(head);
}

// Defined here, where Inflater is a complete type, which destroying it through its pointer needs.
InputBytes::~InputBytes() = default;

// The end of input is no failure: it gives true with `into` empty. A short last read sets eofbit
// and failbit, which bad() does not test for on its own.
bool InputBytes::read_raw(std::string& into) {
    into.resize(chunk);
    in_.read(into.data(), static_cast<std::streamsize>(chunk));
    into.resize(static_cast<std::size_t>(in_.gcount()));
    if (in_.bad()) {
        failure_ = InputFailure::read_failed;
        return false;
    }
    return true;
}

bool InputBytes::refill() {
    if (failure_ != InputFailure::none)
        return false;
    at_ = end_ = 0;
    if (!inflater_) {
        if (pending_.empty() && !read_raw(pending_))
            return false;
        if (pending_.empty())
            return false;
        buffer_.swap(pending_);
        end_ = buffer_.size();
        pending_.clear();
        return true;
    }
#ifdef DUSTORA_HAVE_ZLIB
    Inflater& z = *inflater_;
    buffer_.resize(chunk);
    while (end_ == 0) {
        if (z.stream.avail_in == 0) {
            if (z.ended)
                return false;
            if (z.in.empty() && !read_raw(z.in))
                return false;
            if (z.in.empty()) {
                failure_ = InputFailure::gzip_broken;  // cut short inside a member
                return false;
            }
            z.read += z.in.size();
            z.stream.next_in = reinterpret_cast<Bytef*>(z.in.data());
            z.stream.avail_in = static_cast<uInt>(z.in.size());
        }
        z.stream.next_out = reinterpret_cast<Bytef*>(buffer_.data());
        z.stream.avail_out = static_cast<uInt>(buffer_.size());
        const int status = inflate(&z.stream, Z_NO_FLUSH);
        end_ = buffer_.size() - z.stream.avail_out;
        // Marks the chunk as used up; left in place, it would be fed to zlib again on the next
        // pass.
        if (z.stream.avail_in == 0)
            z.in.clear();
        if (status == Z_STREAM_END) {
            // Another member may follow, as `cat a.gz b.gz` makes.
            if (z.stream.avail_in == 0) {
                std::string more;
                if (!read_raw(more))
                    return false;
                if (more.empty()) {
                    z.ended = true;
                } else {
                    z.in = std::move(more);
                    // Counted here because `avail_in` is no longer 0, so the next pass skips the
                    // count above.
                    z.read += z.in.size();
                    z.stream.next_in = reinterpret_cast<Bytef*>(z.in.data());
                    z.stream.avail_in = static_cast<uInt>(z.in.size());
                }
            }
            // The reset leaves `next_in` and `avail_in` alone, so the rest of the chunk is read as
            // the next member.
            if (!z.ended)
                inflateReset(&z.stream);
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            // Z_BUF_ERROR is let through above, as it only says that no progress was possible
            // without more input or room.
            failure_ = InputFailure::gzip_broken;
            return false;
        }
        const std::uint64_t out = offset_ + end_;
        // Both counts run across all members. Dividing avoids the overflow a product could cause:
        // with 65536 bytes read, the limit trips once the output reaches 65537 times BOMB_RATIO,
        // provided that is past the floor.
        if (out > BOMB_FLOOR && out / BOMB_RATIO > z.read) {
            failure_ = InputFailure::gzip_bomb;
            return false;
        }
        if (end_ == 0 && z.ended)
            return false;
    }
    return true;
#else
    return false;
#endif
}

}  // namespace dustora::interchange

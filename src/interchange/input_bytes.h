#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

namespace dustora::interchange {

// Why bytes could not be read.
enum class InputFailure { none, read_failed, gzip_broken, gzip_unsupported, gzip_bomb };

// The bytes of a stream, gunzipped when they start as gzip does, read
// through a buffer one at a time. A gzip stream that expands past
// `BOMB_RATIO` times what was read of it, once past `BOMB_FLOOR` bytes, is
// refused: a real scan compresses a few tens of times at most.
class InputBytes {
  public:
    static constexpr std::uint64_t BOMB_FLOOR = 16ull << 20;
    static constexpr std::uint64_t BOMB_RATIO = 200;

    explicit InputBytes(std::istream& in);
    ~InputBytes();
    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;

    // The next byte, or -1 at the end or on a failure (see failure()).
    int next() {
        if (at_ == end_ && !refill())
            return -1;
        ++offset_;
        return static_cast<unsigned char>(buffer_[at_++]);
    }
    int peek() {
        if (at_ == end_ && !refill())
            return -1;
        return static_cast<unsigned char>(buffer_[at_]);
    }
    InputFailure failure() const { return failure_; }
    // Bytes handed out so far (after gunzip).
    std::uint64_t offset() const { return offset_; }

  private:
    bool refill();
    bool read_raw(std::string& into);

    struct Inflater;
    std::istream& in_;
    std::string buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::uint64_t offset_ = 0;
    InputFailure failure_ = InputFailure::none;
    std::unique_ptr<Inflater> inflater_;
    std::string pending_;  // bytes read to sniff gzip, handed out first
};

}  // namespace dustora::interchange

/*
 * Writes a scan result as a flat run of numbers and texts, and reads it back while checking what
 * it claims. write_result_file and read_all go through the same fields in the same order with no
 * tags between them, so a change to one needs the same change in the other. Writer gathers the
 * bytes and remembers a failed write; Reader pulls them in pieces and throws Refused, which
 * read_result_file turns into the outcome's failure.
 */
#include "interchange/result_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/paths.h"

namespace dustora::interchange {

namespace {

// The layout carries no other version mark: if the fields change while this stays, a file of the
// old layout is read as the wrong fields.
constexpr std::string_view MAGIC = "DUSTSCN1";
constexpr std::string_view END = "END.";
// Longer than any path a system gives (32,767 UTF-16 units as UTF-8).
constexpr std::uint64_t MAX_TEXT = 1 << 20;
// The highest reason read_all accepts. An enumerator added after `unreadable` would be refused
// until this names it.
constexpr auto LAST_REASON = static_cast<std::uint64_t>(platform::ListingFailure::unreadable);
// More than the file kinds any scan tells apart; each is looked up among
// the others, so a file may not claim more.
constexpr std::uint64_t MAX_CATEGORIES = 4096;

// Buffers output up to 64 KiB before calling `write`. The first failure sticks in ok_: later bytes
// are dropped, not sent, so a caller need only look at the last flush. Holds a reference to
// `write`, which must outlive it.
class Writer {
  public:
    explicit Writer(const std::function<bool(std::string_view)>& write) : write_(write) {}
    void bytes(std::string_view data) {
        buffer_.append(data);
        if (buffer_.size() >= 1 << 16)
            flush();
    }
    void number(std::uint64_t value) {
        // Lowest byte first by shifting, whatever the machine's own order: 258 becomes 02 01 and
        // six zero bytes.
        std::array<char, 8> le{};
        for (std::size_t i = 0; i < le.size(); ++i)
            le[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        bytes({le.data(), le.size()});
    }
    // The length goes first and no terminator follows, so a text may hold any byte; "ab" takes 8 +
    // 2 bytes.
    void text(std::string_view value) {
        number(value.size());
        bytes(value);
    }
    bool flush() {
        if (ok_ && !buffer_.empty())
            ok_ = write_(buffer_);
        // Cleared after a failure too, so the buffer does not grow while the rest is dropped.
        buffer_.clear();
        return ok_;
    }

  private:
    const std::function<bool(std::string_view)>& write_;
    std::string buffer_;
    bool ok_ = true;
};

// A pair takes at least 16 bytes, its key's length and its number, which is the least size
// read_pairs gives to count.
void write_pairs(Writer& w, const scan::CategoryBytes& pairs) {
    w.number(pairs.size());
    for (const auto& [key, bytes] : pairs) {
        w.text(key);
        w.number(bytes);
    }
}

// Folders and categories go before the files, because the reader checks each file's two indexes
// against their counts.
void write_records(Writer& w, const scan::FileRecords& records) {
    w.number(static_cast<unsigned char>(records.separator()));
    w.number(records.folder_count());
    for (std::uint32_t i = 0; i < records.folder_count(); ++i) {
        w.text(records.folder_name(i));
        w.number(records.parent(i));
    }
    w.number(records.categories().size());
    for (const std::string& category : records.categories())
        w.text(category);
    w.number(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const scan::FileRecords::File& f = records.file(i);
        // A name's length and six numbers make 56 bytes at least, the size read_records counts
        // with; a field added here changes it there.
        w.text(records.name(i));
        w.number(f.bytes);
        w.number(f.disk);
        // A time before 1970 goes out as its two's complement bits, and the reader's cast back
        // restores it.
        w.number(static_cast<std::uint64_t>(f.modified));
        w.number(f.has_time);
        w.number(f.folder);
        w.number(f.category);
    }
}

using ReadAt = std::function<std::optional<std::size_t>(std::uint64_t, std::uint8_t*, std::size_t)>;

// Thrown from any depth of the reading and caught in read_result_file, so the helpers between need
// no failure result.
struct Refused {
    ResultFileFailure failure;
};

// The file's bytes in order, read a piece at a time.
class Reader {
  public:
    Reader(std::uint64_t size, const ReadAt& read) : size_(size), read_(read) {}
    std::uint64_t left() const { return size_ - offset_; }
    void bytes(std::uint8_t* out, std::size_t length) {
        // Checked before the loop, so fill is called only while bytes are left and brings at least
        // one; otherwise the loop could stand still.
        if (length > left())
            throw Refused{ResultFileFailure::truncated};
        while (length > 0) {
            if (at_ == buffer_.size())
                fill();
            const std::size_t n = std::min(length, buffer_.size() - at_);
            std::copy_n(buffer_.data() + at_, n, out);
            at_ += n;
            offset_ += n;
            out += n;
            length -= n;
        }
    }
    std::uint64_t number() {
        std::array<std::uint8_t, 8> le{};
        bytes(le.data(), le.size());
        std::uint64_t value = 0;
        // From the highest byte down: for 02 01 and six zeros, value becomes 1, then 1 * 256 + 2 =
        // 258.
        for (std::size_t i = le.size(); i-- > 0;)
            value = (value << 8) | le[i];
        return value;
    }
    std::string text() {
        const std::uint64_t length = number();
        // Both limits are tested before the string is allocated. A length past the bytes left is
        // reported as truncated, even when it is past MAX_TEXT as well.
        if (length > MAX_TEXT || length > left())
            throw Refused{length > left() ? ResultFileFailure::truncated
                                          : ResultFileFailure::too_large};
        std::string value(length, '\0');
        bytes(reinterpret_cast<std::uint8_t*>(value.data()), value.size());
        return value;
    }
    // A count of items each at least `least` bytes long, checked against the bytes left.
    std::uint64_t count(std::uint64_t least) {
        const std::uint64_t n = number();
        // Divides instead of multiplying, as n * least could wrap: 2^61 items of 8 bytes would
        // come to 0. With 100 bytes left and a least of 16, up to 6 items pass.
        if (n > left() / least)
            throw Refused{ResultFileFailure::too_large};
        return n;
    }

  private:
    void fill() {
        // The last piece is only as long as what is left.
        buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left(), 1 << 16)));
        // The buffer is used up whenever this runs, so offset_ is also where the next piece
        // starts.
        const auto got = read_(offset_, buffer_.data(), buffer_.size());
        // A short read counts as a failure, as the size was given beforehand; `read` must fill the
        // whole request.
        if (!got || *got != buffer_.size())
            throw Refused{ResultFileFailure::read_failed};
        at_ = 0;
    }

    std::uint64_t size_;
    const ReadAt& read_;
    std::uint64_t offset_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0;
};

scan::CategoryBytes read_pairs(Reader& r) {
    scan::CategoryBytes pairs(r.count(16));
    for (auto& [key, bytes] : pairs) {
        key = r.text();
        bytes = r.number();
    }
    return pairs;
}

scan::FileRecords read_records(Reader& r) {
    const std::uint64_t separator = r.number();
    // Compared as the full number, before the cast to char: 303 would otherwise be cut to 47,
    // which is '/'.
    if (separator != '/' && separator != '\\')
        throw Refused{ResultFileFailure::bad_field};
    scan::FileRecords records(static_cast<char>(separator));
    const std::uint64_t folders = r.count(16);
    // Keeps real folder indexes below NO_PARENT, so none can be mistaken for the root's mark.
    if (folders >= scan::FileRecords::NO_PARENT)
        throw Refused{ResultFileFailure::too_large};
    for (std::uint64_t i = 0; i < folders; ++i) {
        const std::string name = r.text();
        const std::uint64_t parent = r.number();
        // The root first, every other folder after its parent: no loop.
        if (i == 0 ? parent != scan::FileRecords::NO_PARENT : parent >= i)
            throw Refused{ResultFileFailure::bad_field};
        records.add_folder(name, static_cast<std::uint32_t>(parent));
    }
    const std::uint64_t categories = r.count(8);
    if (categories > MAX_CATEGORIES)
        throw Refused{ResultFileFailure::too_large};
    for (std::uint64_t i = 0; i < categories; ++i) {
        // A repeated name is found at its earlier place, which is not i, and is refused; otherwise
        // later categories would shift and files point at the wrong ones.
        if (records.category_place(r.text()) != i)
            throw Refused{ResultFileFailure::bad_field};
    }
    const std::uint64_t files = r.count(56);
    for (std::uint64_t i = 0; i < files; ++i) {
        const std::string name = r.text();
        const std::uint64_t bytes = r.number();
        const std::uint64_t disk = r.number();
        const auto modified = static_cast<std::int64_t>(r.number());
        const std::uint64_t has_time = r.number();
        const std::uint64_t folder = r.number();
        const std::uint64_t category = r.number();
        // With no folders or no categories, a first file is refused here. The checks also make the
        // casts below lossless: a category is under 4096 and fits 16 bits.
        if (has_time > 1 || folder >= folders || category >= categories)
            throw Refused{ResultFileFailure::bad_field};
        records.add_file(name, bytes, disk, has_time ? std::optional(modified) : std::nullopt,
                         static_cast<std::uint32_t>(folder), static_cast<std::uint16_t>(category));
    }
    records.shrink();
    return records;
}

// Input shorter than the mark fails as truncated inside bytes, before `failure` comes into play.
void expect(Reader& r, std::string_view mark, ResultFileFailure failure) {
    std::string seen(mark.size(), '\0');
    r.bytes(reinterpret_cast<std::uint8_t*>(seen.data()), seen.size());
    if (seen != mark)
        throw Refused{failure};
}

scan::ScanResult read_all(Reader& r) {
    // Tested apart from expect, so that a file shorter than the mark is called not_result and not
    // truncated.
    if (r.left() < MAGIC.size())
        throw Refused{ResultFileFailure::not_result};
    expect(r, MAGIC, ResultFileFailure::not_result);
    scan::ScanResult result;
    result.total_bytes = r.number();
    result.file_count = r.number();
    result.total_disk_bytes = r.number();
    result.shared_disk_bytes = r.number();
    const bool has_disk = r.number() != 0;
    const std::uint64_t folders = r.count(32);
    std::vector<std::pair<std::string, std::uint64_t>> disk;
    result.dir_sizes.reserve(folders);
    for (std::uint64_t i = 0; i < folders; ++i) {
        std::string path = r.text();
        const std::uint64_t bytes = r.number();
        const std::uint64_t disk_bytes = r.number();
        // Copies the path, so it has to come before the move into dir_sizes.
        disk.emplace_back(path, disk_bytes);
        // emplace reports false for a path already present.
        if (!result.dir_sizes.emplace(std::move(path), bytes).second)
            throw Refused{ResultFileFailure::bad_field};
    }
    std::vector<scan::FolderSpaces::Space> spaces;
    spaces.reserve(disk.size());
    for (const auto& [path, bytes] : disk)
        spaces.emplace_back(path, bytes);
    // Without the flag the zeros read above are dropped and dir_disk_sizes stays empty, as it was
    // in the written result.
    if (has_disk)
        result.dir_disk_sizes = scan::FolderSpaces(spaces);
    result.big_files = read_pairs(r);
    result.big_disk_bytes.resize(r.count(8));
    for (std::uint64_t& bytes : result.big_disk_bytes)
        bytes = r.number();
    // The disk sizes are either left out altogether or given one for each big file.
    if (!result.big_disk_bytes.empty() && result.big_disk_bytes.size() != result.big_files.size())
        throw Refused{ResultFileFailure::bad_field};
    result.cat_bytes = read_pairs(r);
    result.cat_disk_bytes = read_pairs(r);
    result.unreadable.resize(r.count(16));
    for (scan::Unreadable& u : result.unreadable) {
        u.path = r.text();
        const std::uint64_t reason = r.number();
        // Checked before the cast, which would otherwise make an enum value that has no name.
        if (reason > LAST_REASON)
            throw Refused{ResultFileFailure::bad_field};
        u.reason = static_cast<platform::ListingFailure>(reason);
    }
    result.cloud_folders.resize(r.count(8));
    for (std::string& folder : result.cloud_folders)
        folder = r.text();
    const std::uint64_t style = r.number();
    if (style > static_cast<std::uint64_t>(paths::Style::posix))
        throw Refused{ResultFileFailure::bad_field};
    result.style = static_cast<paths::Style>(style);
    result.records = read_records(r);
    // Reached only when the fields before it had believable lengths; a missing mark counts as a
    // file cut short.
    expect(r, END, ResultFileFailure::truncated);
    if (r.left() != 0)
        throw Refused{ResultFileFailure::bad_field};
    return result;
}

}  // namespace

bool write_result_file(const scan::ScanResult& result,
                       const std::function<bool(std::string_view)>& write) {
    Writer w(write);
    w.bytes(MAGIC);
    w.number(result.total_bytes);
    w.number(result.file_count);
    w.number(result.total_disk_bytes);
    w.number(result.shared_disk_bytes);
    // A result without folder disk sizes (an older one) stays without them.
    w.number(result.dir_disk_sizes.empty() ? 0 : 1);
    w.number(result.dir_sizes.size());
    for (const auto& [path, bytes] : result.dir_sizes) {
        w.text(path);
        w.number(bytes);
        // A size is written even when there is none, so that folder entries keep one shape; the
        // flag above tells the reader whether to use it.
        w.number(result.dir_disk_sizes.find(path).value_or(0));
    }
    write_pairs(w, result.big_files);
    w.number(result.big_disk_bytes.size());
    for (const std::uint64_t bytes : result.big_disk_bytes)
        w.number(bytes);
    write_pairs(w, result.cat_bytes);
    write_pairs(w, result.cat_disk_bytes);
    w.number(result.unreadable.size());
    for (const scan::Unreadable& u : result.unreadable) {
        w.text(u.path);
        w.number(static_cast<std::uint64_t>(u.reason));
    }
    w.number(result.cloud_folders.size());
    for (const std::string& folder : result.cloud_folders)
        w.text(folder);
    w.number(static_cast<std::uint64_t>(result.style));
    write_records(w, result.records);
    w.bytes(END);
    // Sends the last piece and returns false if this or an earlier write failed.
    return w.flush();
}

std::string_view failure_sentence(ResultFileFailure failure) {
    switch (failure) {
        case ResultFileFailure::none:
            return "";
        case ResultFileFailure::read_failed:
            return "تعذرت قراءة ملف نتيجة القارئ";
        case ResultFileFailure::not_result:
            return "ملف نتيجة القارئ ليس من هذا الاصدار";
        case ResultFileFailure::truncated:
            return "ملف نتيجة القارئ ناقص";
        case ResultFileFailure::too_large:
            return "ملف نتيجة القارئ يدعي حجما اكبر مما فيه";
        case ResultFileFailure::bad_field:
            return "ملف نتيجة القارئ فيه قيمة لا يكتبها الفحص";
    }
    // Reached only by a value outside the enum.
    return "";
}

// A refusal discards the half-built result. Only Refused is caught, so other exceptions, such as
// one from `read` or a failed allocation, pass to the caller.
ResultFileOutcome read_result_file(std::uint64_t size, const ReadAt& read) {
    Reader r(size, read);
    try {
        return {read_all(r), ResultFileFailure::none};
    } catch (const Refused& refused) {
        return {std::nullopt, refused.failure};
    }
}

}  // namespace dustora::interchange

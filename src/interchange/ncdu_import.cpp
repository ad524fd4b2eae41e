/*
 * Reads a scan export in ncdu's JSON format in one forward pass and builds a scan result from it
 * without holding the text in memory. import_ncdu() drives it: the Lexer pulls bytes and checks
 * syntax, read_item() turns one object into an Item, and read_tree() hands the items to the
 * Builder in the file's order. The metadata must be read before the Builder is made, because the
 * writer's name picks its rules for linked files. The Builder's finish() then settles what needs
 * the whole tree: space shared by linked names, and disk sums. A problem found on the way is
 * thrown as Failed and ends the import with a reason and a byte offset.
 */
#include "interchange/ncdu_import.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/paths.h"
#include "core/utf8.h"
#include "fileinfo/file_types.h"
#include "interchange/input_bytes.h"
#include "platform/identity.h"

namespace dustora::interchange {

// The sentences start in lower case and have no full stop, so they fit inside a longer message.
// The switch has no default, which lets a compiler warn about an enumerator without a sentence;
// the last return covers values outside the enum.
std::string_view failure_sentence(ImportFailure failure) {
    switch (failure) {
        case ImportFailure::none:
            return "";
        case ImportFailure::read_failed:
            return "the file could not be read";
        case ImportFailure::gzip_broken:
            return "the file is gzip, but damaged or cut short";
        case ImportFailure::gzip_unsupported:
            return "the file is gzip, which this build cannot read; unpack it first";
        case ImportFailure::gzip_bomb:
            return "the gzip file expands far past what any scan takes, so it was not read on";
        case ImportFailure::truncated:
            return "the file ends before its scan does: it was cut short";
        case ImportFailure::not_json:
            return "the file is not JSON";
        case ImportFailure::wrong_shape:
            return "the file is JSON, but not a scan in ncdu's export format";
        case ImportFailure::unknown_version:
            return "the file is an ncdu export of a version this program does not read";
        case ImportFailure::too_deep:
            return "the file nests folders deeper than any real tree";
        case ImportFailure::too_long:
            return "the file holds a name or number longer than any real one";
        case ImportFailure::too_much_space:
            return "the file holds a run of blank space longer than any real export";
        case ImportFailure::bad_size:
            return "the file holds a size that is negative, fractional or too large";
        case ImportFailure::sizes_overflow:
            return "the file's sizes add up past what can be counted";
        case ImportFailure::bad_name:
            return "the file holds an item whose name is empty, \".\", \"..\" or holds a "
                   "separator or a zero byte";
        case ImportFailure::duplicate_name:
            return "the file holds two items of the same name in one folder";
        case ImportFailure::stopped:
            return "the import was stopped";
    }
    return "";
}

namespace {

// Longer than any real item: a name has at most 255 bytes (765 in UTF-8 on
// Windows), a root path a few thousand; no export indents by more.
constexpr std::size_t MAX_TEXT = 65536;
// Also the limit for the program's name and version, the reason in "excluded", and the length of a
// skipped number.
constexpr std::size_t MAX_KEY = 64;
// Counts one unbroken run: 65536 blanks in a row pass, one more fails.
constexpr std::size_t MAX_SPACE = 65536;
// Applies to values that are skipped; the folders of the tree are held to MAX_DEPTH instead.
constexpr std::size_t MAX_SKIPPED_DEPTH = 64;
// The signed maximum, although values are kept unsigned, so that times can be cast to int64_t
// without changing.
constexpr std::uint64_t MAX_NUMBER = std::numeric_limits<std::int64_t>::max();

// What fail() throws and import_ncdu() catches. It does not derive from std::exception, and other
// exceptions, such as std::bad_alloc, pass through import_ncdu() to its caller.
struct Failed {
    ImportFailure why;
};

[[noreturn]] void fail(ImportFailure why) {
    throw Failed{why};
}

// The test comes before the addition because an unsigned sum would wrap silently: a + b fits
// exactly when a <= max - b.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    if (a > std::numeric_limits<std::uint64_t>::max() - b)
        fail(ImportFailure::sizes_overflow);
    return a + b;
}

// One item's object, the keys the format defines.
struct Item {
    std::string name;
    // Tells a missing "name" key (wrong_shape) from a name that is present but empty (bad_name).
    bool named = false;
    std::uint64_t asize = 0;
    std::uint64_t dsize = 0;
    // When absent, the item is on its parent folder's device; the root falls back to 0.
    std::optional<std::uint64_t> dev;
    // When absent, the file cannot be matched with other names and simply keeps its space.
    std::optional<std::uint64_t> ino;
    std::optional<std::uint64_t> mtime;
    // Looked at for gdu's exports alone; for other writers, names are matched by dev and ino.
    bool hlnkc = false;
    bool read_error = false;
    bool notreg = false;
    bool excluded = false;
};

// The JSON text, token by token, as the format needs it.
class Lexer {
  public:
    // Keeps a reference, so the InputBytes must outlive the lexer.
    explicit Lexer(InputBytes& in) : in_(in) {}

    // The next byte that is not blank space, not taken; -1 at the end.
    int peek() {
        // Blanks are consumed but the byte after them is not, so calling peek() twice in a row
        // gives the same answer.
        std::size_t run = 0;
        for (;;) {
            const int c = in_.peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                in_.next();
                if (++run > MAX_SPACE)
                    fail(ImportFailure::too_much_space);
                continue;
            }
            // InputBytes gives -1 both at the end and on a failure. Sorting them here keeps a
            // damaged gzip from being reported as a file cut short.
            if (c < 0 && in_.failure() != InputFailure::none)
                input_failed();
            return c;
        }
    }
    // Takes the byte peek() answered, which must be `c`.
    void expect(char c) {
        const int got = peek();
        if (got != static_cast<unsigned char>(c))
            unexpected(got);
        in_.next();
    }
    // Takes the very next byte, blank or not, so it belongs directly after a peek().
    void take() { in_.next(); }
    bool at_end() { return peek() < 0; }

    [[noreturn]] void unexpected(int c) {
        if (c < 0)
            fail(ImportFailure::truncated);
        // A byte that may start or end a JSON value is JSON in another shape.
        static constexpr std::string_view json_bytes = "[]{}\",:-0123456789tfn";
        // For example, a '{' where a number belongs is wrong_shape, while an 'x' or a byte of 0x80
        // and above is not_json.
        fail(json_bytes.find(static_cast<char>(c)) != std::string_view::npos
                 ? ImportFailure::wrong_shape
                 : ImportFailure::not_json);
    }

    // A string of at most `max` bytes. Raw bytes are kept as they are, as
    // ncdu writes names; \udc80 to \udcff, the escape of a byte that is not
    // UTF-8, is that byte.
    void string(std::string& out, std::size_t max) {
        expect('"');
        out.clear();
        for (;;) {
            // Reads from in_ directly rather than through peek(), which would drop the blanks
            // inside the string.
            const int c = in_.next();
            if (c < 0)
                input_failed();
            if (c == '"')
                return;
            // JSON allows control bytes in a string only as escapes, so a raw line break ends the
            // import here.
            if (c < 0x20)
                fail(ImportFailure::not_json);
            // Tested after the closing quote, so a string of exactly `max` bytes still passes.
            if (out.size() >= max)
                fail(ImportFailure::too_long);
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            const int e = in_.next();
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(static_cast<char>(e));
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u':
                    escaped_code_point(out);
                    break;
                default:
                    if (e < 0)
                        input_failed();
                    fail(ImportFailure::not_json);
            }
        }
    }

    // A whole number from 0 to 2^63 - 1, as the format's sizes are.
    std::uint64_t number() {
        int c = peek();
        // Caught ahead of the digit test so that a negative size is reported as such and not as a
        // wrong shape.
        if (c == '-')
            fail(ImportFailure::bad_size);
        if (c < '0' || c > '9')
            unexpected(c);
        std::uint64_t value = 0;
        std::size_t digits = 0;
        // Peeks at in_ directly, so a blank ends the number: "1 2" is not read as 12.
        while ((c = in_.peek()) >= '0' && c <= '9') {
            in_.next();
            // The largest value of 19 digits, 9999999999999999999, is below 2^64, so `value`
            // cannot wrap before it is compared with MAX_NUMBER. Leading zeros count as digits.
            if (++digits > 19)
                fail(ImportFailure::bad_size);
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        // The loop stops at the first byte that is not a digit: 12.5 arrives here with value 12
        // and c '.', and is refused instead of being cut to 12.
        if (c == '.' || c == 'e' || c == 'E' || value > MAX_NUMBER)
            fail(ImportFailure::bad_size);
        // A number here sits inside an array or object, so the input cannot rightly end straight
        // after it.
        if (c < 0)
            input_failed();
        return value;
    }

    // peek() leaves the first letter in place for literal(), which checks the whole word. A byte
    // stuck to its end, as in "truex", is met by the caller's next peek().
    bool boolean() {
        const int c = peek();
        if (c == 't') {
            literal("true");
            return true;
        }
        if (c == 'f') {
            literal("false");
            return false;
        }
        unexpected(c);
    }

    // Any value, of a key this reader does not use.
    void skip_value() {
        // An explicit stack instead of recursion, so nesting in the file cannot use up the call
        // stack. With {"a":[1,2]}, '{' is pushed and the key read, '[' is pushed, 1 and 2 are
        // values, ']' and '}' pop, and the empty stack ends the call.
        std::vector<char> open;  // the containers entered, '[' or '{'
        std::string text;
        for (;;) {
            const int c = peek();
            if (c == '[' || c == '{') {
                take();
                if (open.size() >= MAX_SKIPPED_DEPTH)
                    fail(ImportFailure::too_deep);
                open.push_back(static_cast<char>(c));
                // An empty container is complete at once and goes on to the after-value loop like
                // a plain value. Otherwise the next turn reads its first value, after the key if
                // it is an object.
                if (peek() == (c == '[' ? ']' : '}')) {
                    take();
                    open.pop_back();
                } else {
                    if (c == '{')
                        key(text);
                    continue;
                }
            } else if (c == '"') {
                // The text is dropped, but its escapes and length are still checked.
                string(text, MAX_TEXT);
            } else if (c == 't' || c == 'f') {
                boolean();
            } else if (c == 'n') {
                literal("null");
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                any_number();
            } else {
                unexpected(c);
            }
            // After a value: the next one of its container, or its end.
            for (;;) {
                // A closing bracket completes a value of the container around it, so this loop
                // repeats until a comma asks for another value or nothing is left open.
                if (open.empty())
                    return;
                const int after = peek();
                if (after == ',') {
                    take();
                    if (open.back() == '{')
                        key(text);
                    break;
                }
                if (after != (open.back() == '[' ? ']' : '}'))
                    unexpected(after);
                take();
                open.pop_back();
            }
        }
    }

    // An object's key and its colon.
    void key(std::string& out) {
        // The length limit holds for keys this reader ignores too: a longer one fails with
        // too_long.
        string(out, MAX_KEY);
        expect(':');
    }

  private:
    // Called after in_ answered -1, to find out why. When InputBytes reports no failure, the input
    // ended inside a token, which is truncated. fail() does not return, so the cases do not fall
    // through.
    [[noreturn]] void input_failed() {
        switch (in_.failure()) {
            case InputFailure::read_failed:
                fail(ImportFailure::read_failed);
            case InputFailure::gzip_broken:
                fail(ImportFailure::gzip_broken);
            case InputFailure::gzip_unsupported:
                fail(ImportFailure::gzip_unsupported);
            case InputFailure::gzip_bomb:
                fail(ImportFailure::gzip_bomb);
            case InputFailure::none:
                break;
        }
        fail(ImportFailure::truncated);
    }

    // Reads byte by byte without skipping blanks, since a word such as "tr ue" is not JSON.
    void literal(std::string_view word) {
        for (const char w : word) {
            const int c = in_.next();
            if (c < 0)
                input_failed();
            if (c != static_cast<unsigned char>(w))
                fail(ImportFailure::not_json);
        }
    }

    // Takes a run of bytes that numbers are made of without checking their order, since the value
    // is dropped; -1.5e+3 is one run of seven bytes.
    void any_number() {
        std::size_t length = 0;
        for (int c = in_.peek();
             c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' || (c >= '0' && c <= '9');
             c = in_.peek()) {
            in_.next();
            if (++length > MAX_KEY)
                fail(ImportFailure::too_long);
        }
    }

    // Each digit adds four bits from the left: 00e9 goes 0, 0, 0xE, 0xE9. The result is at most
    // 0xFFFF.
    unsigned hex4() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = in_.next();
            if (c < 0)
                input_failed();
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail(ImportFailure::not_json);
        }
        return value;
    }

    void escaped_code_point(std::string& out) {
        const unsigned first = hex4();
        if (first >= 0xDC80 && first <= 0xDCFF) {
            out.push_back(static_cast<char>(first - 0xDC00));
            return;
        }
        if (first >= 0xD800 && first <= 0xDBFF) {
            if (in_.next() != '\\' || in_.next() != 'u')
                fail(ImportFailure::not_json);
            const unsigned second = hex4();
            if (second < 0xDC00 || second > 0xDFFF)
                fail(ImportFailure::not_json);
            append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
            return;
        }
        // What remains here is a second half with no first, outside the range for raw bytes: DC00
        // to DC7F and DD00 to DFFF.
        if (first >= 0xD800 && first <= 0xDFFF)
            fail(ImportFailure::not_json);
        append_utf8(out, first);
    }

    InputBytes& in_;
};

// The result as the scan builds it, item by item in the file's order.
class Builder {
  public:
    // Names other than these two get ncdu's rules: linked names are matched by dev and ino, and
    // walk_ranks() works out the order of the walk.
    explicit Builder(std::string_view program)
        : gdu_(program == "gdu"), walk_order_(program == "dustora") {}

    // Pushes one frame whether the folder counts or is skipped, so that the close_folder() for its
    // closing bracket pops the right one.
    void open_folder(const Item& item) {
        std::string path;
        std::uint64_t dev = item.dev.value_or(0);
        if (frames_.empty()) {
            // The root's name is a whole path, so separators are allowed here, unlike in
            // child_path(). A zero byte can only come from an escape, as the lexer refuses raw
            // control bytes.
            if (item.name.empty() || item.name.find('\0') != std::string::npos)
                fail(ImportFailure::bad_name);
            path = item.name;
            // A root in the Windows form ("C:\\", "D:\\Data") joins by backslashes.
            result_.style =
                path.find('\\') != std::string::npos && path.find('/') == std::string::npos
                    ? paths::Style::windows
                    : paths::Style::posix;
            separator_ = paths::separator(result_.style);
            result_.records = scan::FileRecords(separator_);
        } else {
            // Skipped folders count towards the depth too, as they also hold a frame.
            if (frames_.size() >= MAX_DEPTH)
                fail(ImportFailure::too_deep);
            // A folder not entered (another file system, as ncdu writes it)
            // is not a visited folder, nor is anything in it.
            if (frames_.back().skipped || item.excluded) {
                // Called for its checks alone: the name must be valid and new among its siblings
                // even though the folder is not entered. Inside a skipped folder names are not
                // checked.
                if (!frames_.back().skipped)
                    child_path(item.name);
                // The index 0 is a placeholder, not the root: `skipped` must be tested before it
                // is used.
                frames_.push_back({0, 0, 0, {}, true});
                return;
            }
            path = child_path(item.name);
            dev = item.dev.value_or(frames_.back().dev);
        }
        // Taken before the pushes below. paths_, totals_, disks_ and parents_ grow together, so
        // this one number finds the folder in all four.
        const std::size_t index = paths_.size();
        result_.records.add_folder(frames_.empty() ? std::string_view(path) : item.name,
                                   frames_.empty()
                                       ? scan::FileRecords::NO_PARENT
                                       : static_cast<std::uint32_t>(frames_.back().index));
        paths_.push_back(path);
        totals_.push_back(0);
        // The folder's own disk space is counted from the start, while its own asize is left out:
        // totals_ adds up the sizes of files.
        disks_.push_back(item.dsize);
        parents_.push_back(frames_.empty() ? index : frames_.back().index);
        // An unreadable folder is still a folder of the result; it is listed here in addition.
        if (item.read_error)
            result_.unreadable.push_back({path, platform::ListingFailure::unreadable});
        frames_.push_back({index, dev, 0, {}, false});
    }

    void close_folder() {
        const std::size_t index = frames_.back().index;
        const bool skipped = frames_.back().skipped;
        frames_.pop_back();
        if (frames_.empty() || skipped)
            return;
        const std::size_t parent = frames_.back().index;
        // Subfolders close before their parent, so totals_[index] is final by now. disks_ waits
        // for finish(), because space of linked names may still be taken back from single folders.
        totals_[parent] = add(totals_[parent], totals_[index]);
    }

    void file(const Item& item) {
        if (frames_.back().skipped)
            return;
        // Built before the test below, so that a bad or repeated name fails even on an item that
        // is not counted.
        std::string path = child_path(item.name);
        // What the scan does not count: links, pipes, devices, what was not
        // entered, and what could not be read.
        if (item.notreg || item.excluded || item.read_error)
            return;
        Frame& folder = frames_.back();
        // Counts just the files that get this far, in the file's order; it settles which of two
        // linked names in one folder comes first.
        const std::uint64_t position = folder.files++;
        // gdu marks only the names after a file's first; ncdu marks them all.
        const std::uint64_t disk = gdu_ && item.hlnkc ? 0 : item.dsize;
        // Sizes count in full for each name of a linked file; only disk space is counted once per
        // file.
        totals_[folder.index] = add(totals_[folder.index], item.asize);
        disks_[folder.index] = add(disks_[folder.index], disk);
        result_.total_bytes = add(result_.total_bytes, item.asize);
        ++result_.file_count;
        const std::size_t category =
            add_category(fileinfo::category_of(item.name), item.asize, disk);
        // Read before add_file(), so it is the new record's place, by which count_each_file_once()
        // finds it again.
        const std::size_t record = result_.records.size();
        result_.records.add_file(
            item.name, item.asize, disk,
            item.mtime ? std::optional(static_cast<std::int64_t>(*item.mtime)) : std::nullopt,
            static_cast<std::uint32_t>(folder.index),
            result_.records.category_place(result_.cat_bytes[category].first));
        // Linked or not, a file with an inode number is noted; one that turns out to have a single
        // name keeps its space. gdu's linked names were settled above by hlnkc.
        if (!gdu_ && item.ino) {
            shared_.push_back(
                {{folder.dev, *item.ino}, folder.index, position, category, disk, record});
        }
        if (item.asize >= scan::BIG_FILE_BYTES) {
            // The path is moved away here, so this has to stay its last use.
            big_.push_back({std::move(path), item.asize, disk, big_seen_++});
            // Sorting at twice the limit, not at each file, spreads the cost and keeps the list
            // short. A file dropped here cannot belong in the final list, as enough files ahead of
            // it are already kept.
            if (big_.size() >= 2 * scan::BIG_FILES_KEPT)
                keep_largest();
        }
    }

    // No frame is open before the root either; paths_ tells that start from the end.
    bool done() const { return frames_.empty() && !paths_.empty(); }
    const std::string& root() const { return paths_.front(); }

    // Needs done() to hold and may be called once, since it moves the result and the paths out.
    scan::ScanResult finish() {
        // Must come before the pass below: it takes space back from the folder holding the name,
        // and afterwards the parents would already contain it.
        count_each_file_once();
        // Folders come after their parents in the file, so one backward pass
        // adds each folder's space into its parent's, children first.
        for (std::size_t i = disks_.size(); i-- > 1;)
            disks_[parents_[i]] = add(disks_[parents_[i]], disks_[i]);
        // Sorts and trims what came in since the last pruning; big_ may never have been sorted
        // until now.
        keep_largest();
        result_.records.shrink();
        for (Big& big : big_) {
            result_.big_files.emplace_back(std::move(big.path), big.size);
            result_.big_disk_bytes.push_back(big.disk);
        }
        // After the pass above, the root's entry holds the space of the whole tree.
        result_.total_disk_bytes = disks_.front();
        {
            // Filled while paths_ is still intact; the loop below moves the paths out. The block
            // frees this list before dir_sizes is built.
            std::vector<scan::FolderSpaces::Space> spaces;
            spaces.reserve(paths_.size());
            for (std::size_t i = 0; i < paths_.size(); ++i)
                spaces.emplace_back(paths_[i], disks_[i]);
            result_.dir_disk_sizes = scan::FolderSpaces(spaces);
        }
        result_.dir_sizes.reserve(paths_.size());
        for (std::size_t i = 0; i < paths_.size(); ++i)
            result_.dir_sizes.emplace(std::move(paths_[i]), totals_[i]);
        // A member is not moved by a plain return; without std::move the whole result would be
        // copied.
        return std::move(result_);
    }

  private:
    // One open folder. Its set of names goes away when it closes, so memory for names is held for
    // the open folders rather than the whole tree.
    struct Frame {
        std::size_t index;
        std::uint64_t dev;
        std::uint64_t files;                    // met so far
        std::unordered_set<std::string> names;  // of this folder's items so far
        bool skipped;                           // not entered: nothing in it counts
    };
    // A name of a file the file marks as linked, and where its space counted.
    struct SharedName {
        // The device belongs to the key because inode numbers are unique only within one file
        // system.
        platform::FileId id;  // (dev, ino)
        std::size_t folder;
        std::uint64_t position;  // among its folder's files
        std::size_t category;
        std::uint64_t disk;
        std::size_t record;  // its place among the result's file records
    };
    struct Big {
        std::string path;
        std::uint64_t size;
        std::uint64_t disk;
        std::uint64_t seen;  // place in the file, for ties
    };

    // Besides joining the path, this records the name in the open folder, so it may run just once
    // per item: a second call would fail as duplicate_name.
    std::string child_path(const std::string& name) {
        // A slash is refused in both styles, a backslash only in the Windows style, where it is
        // the separator; in a posix tree it is an ordinary byte of a name.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.find(separator_) != std::string::npos || name.find('\0') != std::string::npos) {
            fail(ImportFailure::bad_name);
        }
        Frame& folder = frames_.back();
        // Names are compared byte by byte, so "A" and "a" are two items.
        if (!folder.names.insert(name).second)
            fail(ImportFailure::duplicate_name);
        const std::string& parent = paths_[folder.index];
        std::string path;
        path.reserve(parent.size() + 1 + name.size());
        path = parent;
        // A root may already end in the separator: "/" and "etc" give "/etc", while "/home" and
        // "a" give "/home/a".
        if (path.empty() || path.back() != separator_)
            path.push_back(separator_);
        path += name;
        return path;
    }

    // cat_bytes and cat_disk_bytes are extended together, so one index serves both. Entries are
    // not removed or reordered here, which keeps the index stored in SharedName good until
    // finish().
    std::size_t add_category(std::string_view category, std::uint64_t size, std::uint64_t disk) {
        for (std::size_t i = 0; i < result_.cat_bytes.size(); ++i) {
            if (result_.cat_bytes[i].first == category) {
                result_.cat_bytes[i].second = add(result_.cat_bytes[i].second, size);
                result_.cat_disk_bytes[i].second = add(result_.cat_disk_bytes[i].second, disk);
                return i;
            }
        }
        result_.cat_bytes.emplace_back(std::string(category), size);
        result_.cat_disk_bytes.emplace_back(std::string(category), disk);
        return result_.cat_bytes.size() - 1;
    }

    // Where the scan would meet each folder. This program's own export is
    // written in the walk's order. Other writers follow each folder's
    // listing, entering a subfolder where they meet it; the scan lists a
    // folder's files first and then visits the subfolder met last first.
    std::vector<std::size_t> walk_ranks() const {
        std::vector<std::size_t> rank(parents_.size());
        if (walk_order_) {
            for (std::size_t i = 0; i < rank.size(); ++i)
                rank[i] = i;
            return rank;
        }
        // Children in the file's order, as one array with offsets.
        std::vector<std::size_t> first(parents_.size() + 1, 0);
        // Counted one slot to the right, so that the running sum turns counts into start offsets.
        // With parents {0,0,0,1}, first goes from {0,2,1,0,0} to {0,2,3,3,3}: folder 0 has
        // children[0..2), folder 1 has children[2..3).
        for (std::size_t i = 1; i < parents_.size(); ++i)
            ++first[parents_[i] + 1];
        for (std::size_t i = 1; i < first.size(); ++i)
            first[i] += first[i - 1];
        std::vector<std::size_t> children(parents_.size());
        // The next free slot of each folder. It is a copy, because `first` is still needed
        // unchanged for the walk below.
        std::vector<std::size_t> filled(first.begin(), first.end() - 1);
        for (std::size_t i = 1; i < parents_.size(); ++i)
            children[filled[parents_[i]]++] = i;
        // Children are pushed in the file's order and popped from the back, so the last one is
        // visited first. With the parents {0,0,0,1} the visits go 0, 2, 1, 3, giving the ranks
        // {0,2,1,3}.
        std::vector<std::size_t> stack{0};
        std::size_t next = 0;
        while (!stack.empty()) {
            const std::size_t folder = stack.back();
            stack.pop_back();
            rank[folder] = next++;
            for (std::size_t c = first[folder]; c < first[folder + 1]; ++c)
                stack.push_back(children[c]);
        }
        return rank;
    }

    // A file of several names takes its space once, at the name the scan
    // meets first; the others' space is taken back.
    void count_each_file_once() {
        if (shared_.empty())
            return;
        const std::vector<std::size_t> rank = walk_ranks();
        // Brings the names of one file together, with the name met first in the walk leading its
        // group.
        std::sort(shared_.begin(), shared_.end(), [&](const SharedName& a, const SharedName& b) {
            if (a.id != b.id)
                return a.id < b.id;
            if (rank[a.folder] != rank[b.folder])
                return rank[a.folder] < rank[b.folder];
            return a.position < b.position;
        });
        for (std::size_t i = 1; i < shared_.size(); ++i) {
            if (shared_[i].id != shared_[i - 1].id)
                continue;
            // Reached for each name after the first of its group. Three names of 8 bytes were
            // counted as 24; two are taken back and 8 stay. It cannot go below zero, as file()
            // added the same amount to this folder and category.
            disks_[shared_[i].folder] -= shared_[i].disk;
            result_.cat_disk_bytes[shared_[i].category].second -= shared_[i].disk;
            result_.records.file(shared_[i].record).disk = 0;
        }
    }

    // The largest first, ties in the file's order, at most as many as the scan keeps.
    void keep_largest() {
        // `seen` differs for each entry, so the order is fully determined although std::sort is
        // not stable.
        std::sort(big_.begin(), big_.end(), [](const Big& a, const Big& b) {
            return a.size != b.size ? a.size > b.size : a.seen < b.seen;
        });
        if (big_.size() > scan::BIG_FILES_KEPT)
            big_.resize(scan::BIG_FILES_KEPT);
    }

    bool gdu_;
    bool walk_order_;
    char separator_ = '/';
    std::vector<Frame> frames_;
    std::vector<std::string> paths_;
    std::vector<std::uint64_t> totals_;
    std::vector<std::uint64_t> disks_;  // each folder's own and its files', until finish()
    std::vector<std::size_t> parents_;  // the root its own
    std::vector<SharedName> shared_;
    std::vector<Big> big_;
    std::uint64_t big_seen_ = 0;
    scan::ScanResult result_;
};

// Keys may come in any order, and the last of a repeated key wins. The closing brace is taken, so
// the caller goes on with the comma or bracket after the item.
Item read_item(Lexer& lex) {
    Item item;
    std::string key;
    lex.expect('{');
    if (lex.peek() == '}') {
        lex.take();
        return item;
    }
    for (;;) {
        lex.key(key);
        if (key == "name") {
            lex.string(item.name, MAX_TEXT);
            item.named = true;
        } else if (key == "asize") {
            item.asize = lex.number();
        } else if (key == "dsize") {
            item.dsize = lex.number();
        } else if (key == "dev") {
            item.dev = lex.number();
        } else if (key == "ino") {
            item.ino = lex.number();
        } else if (key == "mtime") {
            item.mtime = lex.number();
        } else if (key == "hlnkc") {
            item.hlnkc = lex.boolean();
        } else if (key == "read_error") {
            item.read_error = lex.boolean();
        } else if (key == "notreg") {
            item.notreg = lex.boolean();
        } else if (key == "excluded") {
            // A reason ("pattern", "otherfs", "kernfs", "frmlnk"); early
            // versions may give a plain true.
            if (lex.peek() == '"') {
                // The text of the reason is not kept: a string of whatever content marks the item
                // as excluded.
                std::string why;
                lex.string(why, MAX_KEY);
                item.excluded = true;
            } else {
                item.excluded = lex.boolean();
            }
        } else {
            lex.skip_value();
        }
        const int next = lex.peek();
        lex.take();
        if (next == '}')
            break;
        if (next != ',')
            lex.unexpected(next);
    }
    // Checked after the object is complete, since "name" need not be its first key.
    if (!item.named)
        fail(ImportFailure::wrong_shape);
    return item;
}

// The metadata object: who wrote the file and when.
void read_metadata(Lexer& lex, ImportedScan& scan) {
    std::string key;
    lex.expect('{');
    if (lex.peek() == '}') {
        lex.take();
        return;
    }
    for (;;) {
        lex.key(key);
        // Looking at the value first makes metadata lenient: a program name or version that is not
        // a string, or a negative timestamp, is skipped instead of failing the import.
        if (key == "progname" && lex.peek() == '"') {
            lex.string(scan.program, MAX_KEY);
        } else if (key == "progver" && lex.peek() == '"') {
            lex.string(scan.program_version, MAX_KEY);
        } else if (key == "timestamp" && lex.peek() != '-') {
            scan.timestamp = static_cast<std::int64_t>(lex.number());
        } else {
            lex.skip_value();
        }
        const int next = lex.peek();
        lex.take();
        if (next == '}')
            return;
        if (next != ',')
            lex.unexpected(next);
    }
}

// The root folder and everything in it, with no recursion: the builder's
// open folders are the stack.
void read_tree(Lexer& lex, Builder& build, const StopFlag* stop) {
    // A folder is an array whose first element describes it and whose others are its items:
    // [{"name":"/a"},{"name":"f"},[{"name":"b"}]] opens /a, adds f, opens b, then closes both.
    lex.expect('[');
    build.open_folder(read_item(lex));
    std::uint64_t items = 0;
    while (!build.done()) {
        // The flag is looked at on every 4096th turn, when the low twelve bits are zero. Closing
        // brackets are turns too, so it is a count of steps rather than items.
        if (stop && (++items & 4095) == 0 && *stop)
            fail(ImportFailure::stopped);
        const int c = lex.peek();
        lex.take();
        if (c == ']') {
            // The bracket ends the innermost open folder; when that is the root, done() ends the
            // loop.
            build.close_folder();
            continue;
        }
        if (c != ',')
            lex.unexpected(c);
        const int next = lex.peek();
        if (next == '[') {
            lex.take();
            build.open_folder(read_item(lex));
        } else if (next == '{') {
            build.file(read_item(lex));
        } else {
            lex.unexpected(next);
        }
    }
}

}  // namespace

ImportOutcome import_ncdu(std::istream& in, const StopFlag* stop) {
    InputBytes bytes(in);
    Lexer lex(bytes);
    ImportOutcome outcome;
    try {
        // Local to the try block and moved into the outcome as the last step, so a failed import
        // hands over no half-built scan.
        ImportedScan scan;
        lex.expect('[');
        // Another major version is refused here, before the metadata and the tree are read.
        if (lex.number() != 1)
            fail(ImportFailure::unknown_version);
        lex.expect(',');
        lex.number();  // minor versions only add keys, which are skipped
        lex.expect(',');
        read_metadata(lex, scan);
        lex.expect(',');
        if (lex.peek() != '[')
            lex.unexpected(lex.peek());
        // Made only now because it needs the writer's name from the metadata.
        Builder build(scan.program);
        read_tree(lex, build, stop);
        // Later versions may add items after the tree.
        while (lex.peek() == ',') {
            lex.take();
            lex.skip_value();
        }
        lex.expect(']');
        // Blanks may follow the last bracket; other bytes mean the file is not one JSON value.
        if (!lex.at_end())
            fail(ImportFailure::not_json);
        // Copied before finish(), which moves the paths out of the builder.
        scan.root = build.root();
        scan.result = build.finish();
        outcome.scan = std::move(scan);
    } catch (const Failed& failed) {
        outcome.failure = failed.why;
        // Counts bytes taken after gunzip, so for a gzip file it is a place in the unpacked text.
        // A byte that was just peeked at is not included.
        outcome.at_byte = bytes.offset();
    }
    return outcome;
}

}  // namespace dustora::interchange

/*
 * Feeds listings in ncdu's JSON format to the importer and checks either the reason it refuses
 * them or the scan result it builds. Most texts go through import_text, some of them packed by
 * gzipped first, while BlankSpace makes an endless input as it is read. The accepted texts check
 * that sizes, hard links, exclusions and name bytes come out as a scan would count them. The later
 * tests close the circle: one reads back what NcduWriter wrote, and one compares the per-file
 * records with the totals and passes the result on to the filter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <streambuf>
#include <string>

#include "filter/filtered_result.h"
#include "interchange/ncdu_import.h"
#include "interchange/ncdu_writer.h"
#include "interchange/output_bytes.h"
#include "scan/result_upkeep.h"

using namespace dustora;
using interchange::ImportFailure;
using interchange::ImportOutcome;

namespace {

// The text is taken as a std::string, so a zero byte in the middle or at the end reaches the
// importer instead of ending the text.
ImportOutcome import_text(const std::string& text) {
    std::istringstream in(text);
    return interchange::import_ncdu(in);
}

std::string gzipped(const std::string& text) {
    std::ostringstream out;
    interchange::OutputBytes bytes(out, true);
    bytes.write(text);
    // finish() comes before out.str(), so the compressed stream is complete when it is copied.
    // Without it the result could lack its end and be refused as damaged.
    EXPECT_TRUE(bytes.finish());
    return out.str();
}

// An item of `kind` named `name`, the rest as a listing leaves it.
interchange::TreeItem named(std::string_view name, interchange::ItemKind kind,
                            interchange::Exclusion why = interchange::Exclusion::none) {
    interchange::TreeItem item;
    item.name = name;
    item.kind = kind;
    item.exclusion = why;
    return item;
}

// Opens the outer array and ends with a comma, so a text built on it must add the root folder's
// array and one more closing bracket to be complete.
const std::string head = R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1700000000},)";

// A stream of endless blank space, made as it is read, so the test holds
// none of it.
class BlankSpace : public std::streambuf {
  public:
    // The get area points into start_ itself, so it is set in the body, once the member holds its
    // final text. Reading begins there, and underflow takes over when that text is used up.
    explicit BlankSpace(std::string start) : start_(std::move(start)), block_(1 << 16, ' ') {
        setg(start_.data(), start_.data(), start_.data() + start_.size());
    }
    // Bytes of blank space made so far, in whole blocks of 65536; the opening text is not counted.
    std::uint64_t handed = 0;

  private:
    // Called when the get area is used up. It offers the same block again and has no end-of-file
    // answer, so a reader without a limit of its own would not stop.
    int_type underflow() override {
        handed += block_.size();
        setg(block_.data(), block_.data(), block_.data() + block_.size());
        // Returns the first character without consuming it, as underflow must; the get pointer
        // still stands on it.
        return traits_type::to_int_type(block_[0]);
    }
    std::string start_;
    std::string block_;
};

}  // namespace

TEST(NcduImport, BadInputIsRefusedWithItsReason) {
    const std::string deep = [] {
        std::string text = head + R"([{"name":"/r"})";
        // Opens 100000 folders below the root. The next loop runs once more than this one, to
        // close the root too, and the last bracket closes the outer array. The text is therefore
        // complete, and its depth is what must be refused.
        for (int i = 0; i < 100000; ++i)
            text += R"(,[{"name":"d"})";
        for (int i = 0; i <= 100000; ++i)
            text += "]";
        return text + "]";
    }();
    // The size cases sit on the edges. 9223372036854775808 is 2^63, one more than a signed 64-bit
    // number holds, and is refused by itself. Two sizes of 2^63 - 1 are each accepted and add up
    // to 2^64 - 2; the third, of 2, brings the sum to 2^64, one past the unsigned 64-bit range,
    // hence sizes_overflow. A file and a folder of one name clash just as two files do, and
    // nesting is limited inside an unknown key's value as well.
    const std::pair<std::string, ImportFailure> cases[] = {
        {"", ImportFailure::truncated},
        {head + R"([{"name":"/r"},{"name":"a","asize":1})", ImportFailure::truncated},
        {head + R"([{"name":"/r"},{"name":"a)", ImportFailure::truncated},
        {"hello", ImportFailure::not_json},
        {std::string(R"([1,2,{},[{"name":"/r"}]])") + '\0', ImportFailure::not_json},
        {std::string(R"([1,2,{},[{"name":"/r"},{"name":"a)") + '\0' + R"("}]])",
         ImportFailure::not_json},
        {head + R"([{"name":"/r"},{"name":"a"}]] trailing)", ImportFailure::not_json},
        {R"({"name":"/r"})", ImportFailure::wrong_shape},
        {R"([1,2,{},{"name":"/r"}])", ImportFailure::wrong_shape},
        {R"([1,2,{},[]])", ImportFailure::wrong_shape},
        {R"([1,2,{},[{"asize":1}]])", ImportFailure::wrong_shape},
        {R"([1,2,{},[{"name":"/r"},7]])", ImportFailure::wrong_shape},
        {R"([2,0,{},[{"name":"/r"}]])", ImportFailure::unknown_version},
        {deep, ImportFailure::too_deep},
        {head + R"([{"name":"/r"},{"name":"a","asize":-1}]])", ImportFailure::bad_size},
        {head + R"([{"name":"/r"},{"name":"a","asize":1.5}]])", ImportFailure::bad_size},
        {head + R"([{"name":"/r"},{"name":"a","asize":1e3}]])", ImportFailure::bad_size},
        {head + R"([{"name":"/r"},{"name":"a","dsize":9223372036854775808}]])",
         ImportFailure::bad_size},
        {head + R"([{"name":"/r"},{"name":"a","asize":123456789012345678901234}]])",
         ImportFailure::bad_size},
        {head + R"([{"name":"/r"},{"name":"a","asize":9223372036854775807},)"
                R"({"name":"b","asize":9223372036854775807},{"name":"c","asize":2}]])",
         ImportFailure::sizes_overflow},
        {head + R"([{"name":"/r"},{"name":"a"},{"name":"a"}]])", ImportFailure::duplicate_name},
        {head + R"([{"name":"/r"},{"name":"a"},[{"name":"a"}]]])", ImportFailure::duplicate_name},
        {head + R"([{"name":"/r"},{"name":"a/b"}]])", ImportFailure::bad_name},
        {head + R"([{"name":"/r"},{"name":"a\u0000b"}]])", ImportFailure::bad_name},
        {head + R"([{"name":"/r"},{"name":""}]])", ImportFailure::bad_name},
        {head + R"([{"name":"/r"},[{"name":".."}]]])", ImportFailure::bad_name},
        {head + R"([{"name":"/r"},{"name":"a\ud800"}]])", ImportFailure::not_json},
        {head + R"([{"name":"/r"},{"name":")" + std::string(70000, 'x') + R"("}]])",
         ImportFailure::too_long},
        {head + R"([{"name":"/r"},{"name":"a", "x":)" + std::string(100, '[') +
             std::string(100, ']') + "}]]",
         ImportFailure::too_deep},
    };
    for (const auto& [text, want] : cases) {
        const ImportOutcome got = import_text(text);
        // A refused text gives no partial scan, even when the fault comes after items that were
        // read well. The message is cut to 80 characters because some texts are very long.
        EXPECT_FALSE(got.scan) << text.substr(0, 80);
        EXPECT_EQ(got.failure, want) << text.substr(0, 80);
        EXPECT_FALSE(interchange::failure_sentence(got.failure).empty());
    }
}

TEST(NcduImport, EndlessBlankSpaceStopsEarly) {
    // The text so far is a valid beginning that waits for another item, so the blank space after
    // it is legal JSON and just its length can be the reason to stop.
    BlankSpace endless(head + "[{\"name\":\"/r\"},");
    std::istream in(&endless);
    const ImportOutcome got = interchange::import_ncdu(in);
    EXPECT_EQ(got.failure, ImportFailure::too_much_space);
    // 1 << 20 bytes are 16 blocks of 65536, so at most 15 blocks may have been asked for.
    EXPECT_LT(endless.handed, 1u << 20);  // read a little past the limit, not on
}

TEST(NcduImport, GzipBombsAndDamageAreRefused) {
    if (!interchange::gzip_available())
        GTEST_SKIP() << "this build reads no gzip";
    // Valid JSON that expands a thousandfold: a metadata value of zeros.
    std::string bomb = R"([1,2,{"x":[0)";
    bomb.reserve(24u << 20);
    while (bomb.size() < (24u << 20))
        bomb += ",0";
    bomb += "]},[{\"name\":\"/r\"}]]";
    const std::string packed = gzipped(bomb);
    // Makes sure the compressor really reached more than 500 to 1. With a poorer ratio the refusal
    // below would prove nothing, so the test stops here.
    ASSERT_LT(packed.size() * 500, bomb.size());
    const ImportOutcome got = import_text(packed);
    EXPECT_EQ(got.failure, ImportFailure::gzip_bomb);
    // The unpacked text is a little over 24 MiB, so a position below 18 MiB shows that the reader
    // gave up before its end.
    EXPECT_LT(got.at_byte, 18u << 20);

    // Zeros pack just as tightly, but the first byte is already not JSON, so that reason comes
    // before the one for the ratio.
    EXPECT_EQ(import_text(gzipped(std::string(10u << 20, '\0'))).failure, ImportFailure::not_json);
    const std::string whole = gzipped(head + R"([{"name":"/r"},{"name":"a","asize":5}]])");
    EXPECT_TRUE(import_text(whole).scan);
    // A gzip member ends with 8 bytes of checksum and length. Cutting 12 removes these and the
    // last 4 bytes of compressed data.
    EXPECT_EQ(import_text(whole.substr(0, whole.size() - 12)).failure, ImportFailure::gzip_broken);
    std::string bent = whole;
    bent[bent.size() / 2] ^= 0x55;
    // Flipped bits may show up as a broken stream or as wrong JSON, so the test asks for a refusal
    // and leaves its reason open.
    EXPECT_FALSE(import_text(bent).scan);
    // Two members, as `cat a.gz b.gz` makes, read as one text.
    const std::string text = head + R"([{"name":"/r"},{"name":"a","asize":5}]])";
    // Byte 30 falls inside the key "progver", so the parser has to carry a half-read string from
    // one member into the next.
    const auto two = import_text(gzipped(text.substr(0, 30)) + gzipped(text.substr(30)));
    ASSERT_TRUE(two.scan) << interchange::failure_sentence(two.failure);
    EXPECT_EQ(two.scan->result.total_bytes, 5u);
}

// Each version and writer of the format, with what the scan would count.
TEST(NcduImport, ReadsEachVersionAndWriter) {
    struct Case {
        const char* what;
        std::string text;
        std::uint64_t total, disk, files;
    };
    // Expected are the apparent bytes, the bytes on disk and the files. Names of one inode each
    // add their apparent size but share one disk size: in 1.0, 100 + 100 = 200 bytes, and on disk
    // 4096 each for /r, s and inode 7. Folders add to the disk sum alone, so the asize of /r is
    // not in the 200. In 1.1 just f's 3 bytes count, with 4096 + 4096 on disk. In the gdu text
    // just one of the two equal disk sizes counts, although a carries no inode.
    const Case cases[] = {
        // 1.0: hard links marked on every name, no nlink; folder sizes given.
        {"1.0",
         R"([1,0,{"progname":"ncdu","progver":"1.9","timestamp":1},)"
         R"([{"name":"/r","asize":4096,"dsize":4096,"dev":1},)"
         R"({"name":"a","asize":100,"dsize":4096,"ino":7,"hlnkc":true},)"
         R"([{"name":"s","asize":4096,"dsize":4096},)"
         R"({"name":"b","asize":100,"dsize":4096,"ino":7,"hlnkc":true}]]])",
         200, 4096 + 4096 + 4096, 2},
        // 1.1: excluded folders and special files, neither counted.
        {"1.1",
         R"([1,1,{"progname":"ncdu","progver":"1.12","timestamp":1},)"
         R"([{"name":"/r","dsize":4096,"dev":1},)"
         R"({"name":"pipe","notreg":true},{"name":"link","asize":9,"notreg":true},)"
         R"({"name":"skip","asize":50,"excluded":"pattern"},)"
         R"([{"name":"mnt","dev":2,"excluded":"othfs"},{"name":"x","asize":5}],)"
         R"({"name":"f","asize":3,"dsize":4096}]])",
         3, 8192, 1},
        // 1.2 with extended fields and nlink, unknown keys skipped.
        {"1.2",
         R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1,"x":{"y":[1,"z"]}},)"
         R"([{"name":"/r","dsize":4096,"dev":1,"uid":0,"mode":16877,"mtime":5},)"
         R"({"name":"a","asize":100,"dsize":4096,"ino":7,"hlnkc":true,"nlink":2},)"
         R"({"name":"b","asize":100,"dsize":4096,"ino":7,"hlnkc":true,"nlink":2},)"
         R"({"name":"c","asize":6,"dsize":4096,"future":[true,null,-1.5e3]}],"later"])",
         206, 4096 * 3, 3},
        // gdu: folders without sizes, only the second name marked.
        {"gdu",
         R"([1,2,{"progname":"gdu","progver":"5.22","timestamp":1},)"
         R"([{"name":"/r","mtime":1},[{"name":"s"},)"
         R"({"name":"b","asize":100,"dsize":4096,"ino":7,"hlnkc":true}],)"
         R"({"name":"a","asize":100,"dsize":4096}]])",
         200, 4096, 2},
    };
    for (const Case& c : cases) {
        const ImportOutcome got = import_text(c.text);
        // Ends the whole test at the first refused text, since the scan is dereferenced right
        // below and again after the loop.
        ASSERT_TRUE(got.scan) << c.what << ": " << interchange::failure_sentence(got.failure)
                              << " at " << got.at_byte;
        const scan::ScanResult& r = got.scan->result;
        EXPECT_EQ(got.scan->root, "/r") << c.what;
        EXPECT_EQ(r.total_bytes, c.total) << c.what;
        EXPECT_EQ(r.total_disk_bytes, c.disk) << c.what;
        EXPECT_EQ(r.file_count, c.files) << c.what;
        EXPECT_EQ(r.dir_sizes.at("/r"), c.total) << c.what;
        EXPECT_EQ(r.dir_disk_sizes.at("/r"), c.disk) << c.what;
        EXPECT_EQ(got.scan->timestamp, 1) << c.what;
    }
    // ncdu lists a folder's items as it meets them; the scan takes a
    // folder's files before its subfolders, so of two names the one in the
    // parent counts on disk.
    const auto v10 = import_text(cases[0].text);
    // The 4096 is the disk size of the folder s itself. Its file b adds nothing on disk but still
    // brings its 100 apparent bytes.
    EXPECT_EQ(v10.scan->result.dir_disk_sizes.at("/r/s"), 4096u);
    EXPECT_EQ(v10.scan->result.dir_sizes.at("/r/s"), 100u);
    const auto v11 = import_text(cases[1].text);
    // An excluded folder is left out with all it holds, so x inside mnt adds no bytes either.
    EXPECT_FALSE(v11.scan->result.dir_sizes.contains("/r/mnt"));
}

TEST(NcduImport, NamesKeepTheirBytesAndTheRootItsForm) {
    const auto got =
        import_text(R"([1,2,{},[{"name":"C:\\Data"},{"name":"caf\udce9.mp4","asize":6000000},)"
                    "{\"name\":\"raw\xff\",\"asize\":5242880},"
                    R"([{"name":"\u0645\u062c\u0644\u062f"},{"name":"x\"y","asize":1}]]])");
    ASSERT_TRUE(got.scan) << interchange::failure_sentence(got.failure);
    const scan::ScanResult& r = got.scan->result;
    // 5242880 bytes, exactly 5 MiB, still count as big, while the file of 1 byte does not. The
    // larger file comes first.
    ASSERT_EQ(r.big_files.size(), 2u);
    EXPECT_EQ(r.big_files[0].first, "C:\\Data\\caf\xe9.mp4");
    EXPECT_EQ(r.big_files[1].first, "C:\\Data\\raw\xff");
    EXPECT_EQ(r.dir_sizes.at("C:\\Data\\مجلد"), 1u);
    // Runs parallel to big_files. Neither file gives a dsize, so both entries are 0 rather than
    // missing.
    EXPECT_EQ(r.big_disk_bytes, (std::vector<std::uint64_t>{0, 0}));
}

TEST(NcduImport, ReadsBackWhatTheWriterWrites) {
    std::ostringstream out;
    interchange::OutputBytes bytes(out, false);
    interchange::NcduWriter writer(bytes, "1.0", 1700000000);
    using interchange::ItemKind;
    interchange::TreeItem root = named("/r\"", ItemKind::folder);
    root.disk_size = 4096;
    root.id = {9, 1};
    // The calls must nest as the folders do: each open_folder has its close_folder before
    // writer.finish(), and bytes.finish() comes last, before the text is read.
    writer.open_folder(root, "/r\"");
    interchange::TreeItem file = named("f\n\xff", ItemKind::file);
    file.size = 6000000;
    file.disk_size = 8192;
    file.links = 2;
    file.id = {9, 5};
    writer.item(file, "");
    interchange::TreeItem pipe = named("p", ItemKind::special);
    writer.item(pipe, "");
    interchange::TreeItem unread = named("u", ItemKind::folder);
    unread.read_error = true;
    writer.open_folder(unread, "");
    // The copy keeps the id and the link count, so g is a second name of the file f, this time
    // inside u.
    interchange::TreeItem again = file;
    again.name = "g";
    writer.item(again, "");
    // Closes u, so the mount written next belongs to the root, which is why the check at the end
    // looks for it directly under /r".
    writer.close_folder();
    interchange::TreeItem mount =
        named("m", ItemKind::excluded, interchange::Exclusion::other_device);
    writer.item(mount, "");
    writer.close_folder();
    writer.finish();
    ASSERT_TRUE(bytes.finish());
    EXPECT_NE(out.str().find(R"({"name":"f\u000a)"), std::string::npos) << out.str();

    const auto got = import_text(out.str());
    ASSERT_TRUE(got.scan) << interchange::failure_sentence(got.failure);
    const scan::ScanResult& r = got.scan->result;
    EXPECT_EQ(got.scan->program, "dustora");
    // Both names bring 6000000 bytes to the total, but the 8192 on disk count once, at f. That
    // leaves u with 0 on disk.
    EXPECT_EQ(r.total_bytes, 12000000u);
    EXPECT_EQ(r.file_count, 2u);
    EXPECT_EQ(r.total_disk_bytes, 4096u + 8192u);
    EXPECT_EQ(r.dir_disk_sizes.at("/r\"/u"), 0u);
    ASSERT_EQ(r.unreadable.size(), 1u);
    EXPECT_EQ(r.unreadable[0].path, "/r\"/u");
    EXPECT_EQ(r.big_files[0].first, "/r\"/f\n\xff");
    EXPECT_FALSE(r.dir_sizes.contains("/r\"/m"));
}

TEST(NcduImport, KeepsARecordOfEachFileCounted) {
    const ImportOutcome outcome = import_text(
        head +
        R"([{"name":"C:\\Data"},{"name":"a.txt","asize":10,"dsize":4096,"mtime":1600000000},)"
        R"([{"name":"sub"},{"name":"b.mp4","asize":7,"ino":5,"hlnkc":true,"nlink":2},)"
        R"({"name":"c.mp4","asize":7,"ino":5,"hlnkc":true,"nlink":2,"dsize":512},)"
        R"({"name":"pipe","notreg":true}]]])");
    ASSERT_TRUE(outcome.scan) << static_cast<int>(outcome.failure);
    const scan::ScanResult& result = outcome.scan->result;
    const scan::FileRecords& records = result.records;
    // The indexes used below follow the order of the text: a.txt is 0, b.mp4 is 1 and c.mp4 is 2.
    ASSERT_EQ(records.size(), 3u);  // the pipe is not counted
    EXPECT_EQ(records.path(0), "C:\\Data\\a.txt");
    EXPECT_EQ(records.path(2), "C:\\Data\\sub\\c.mp4");
    EXPECT_TRUE(records.file(0).has_time);
    EXPECT_EQ(records.file(0).modified, 1600000000);
    EXPECT_FALSE(records.file(1).has_time);
    // The second name of one file takes no space on disk, as in the totals.
    std::uint64_t disk = 0;
    // A record's category is an index that must fit both the records' own list and the result's
    // cat_bytes, so the two have to keep the same order.
    for (std::size_t i = 0; i < records.size(); ++i) {
        disk += records.file(i).disk;
        EXPECT_EQ(records.categories()[records.file(i).category],
                  result.cat_bytes[records.file(i).category].first);
    }
    // The text gives c.mp4 a dsize of 512, but its inode was already met at b.mp4, so its record
    // holds 0. The sum over the records is then 4096 + 0 + 0.
    EXPECT_EQ(records.file(2).disk, 0u);
    // What the views show of it keeps the form of its paths.
    filter::FilterProblem problem = filter::FilterProblem::none;
    const auto any = filter::CompiledFilter::compile({}, 0, problem);
    ASSERT_TRUE(any);
    const scan::ScanResult shown = filter::filtered_result(result, filter::apply(records, *any));
    EXPECT_EQ(shown.style, paths::Style::windows);
    EXPECT_EQ(shown.dir_sizes.count("C:\\Data\\sub"), 1u);
    // Dropping the records must not lose the path style either, since a result without them is
    // still shown with its paths.
    EXPECT_EQ(scan::without_records(result).style, paths::Style::windows);
    std::uint64_t cat_disk = 0;
    for (const auto& [key, sum] : result.cat_disk_bytes)
        cat_disk += sum;
    // Both ways of adding up the disk space, by file and by category, must agree; counting the
    // second name in one of them would part them by 512.
    EXPECT_EQ(disk, cat_disk);
}

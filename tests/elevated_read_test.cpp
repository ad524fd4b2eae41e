#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cli/ntfs_command.h"
#include "cli/scan_command.h"
#include "core/paths.h"
#include "fixture_tree.h"
#include "interchange/result_file.h"
#include "ntfs_builder.h"
#include "platform/elevated.h"
#include "platform/files.h"
#include "scan/ntfs/elevated_read.h"
#include "scan/ntfs/volume_scan.h"

namespace dustora::scan::ntfs {
namespace {

using ntfs_test::Bytes;
using ntfs_test::RecordBuilder;
using ntfs_test::VolumeBuilder;
using testing::FixtureTree;

// Compares field by field, so a failure names the field that differs. A field added to ScanResult
// has to be added here too, or its loss would go unnoticed. ASSERT leaves only this helper; the
// calling test goes on.
void expect_same(const ScanResult& a, const ScanResult& b) {
    EXPECT_EQ(a.dir_sizes, b.dir_sizes);
    EXPECT_EQ(a.big_files, b.big_files);
    EXPECT_EQ(a.total_bytes, b.total_bytes);
    EXPECT_EQ(a.file_count, b.file_count);
    EXPECT_EQ(a.cat_bytes, b.cat_bytes);
    EXPECT_TRUE(a.dir_disk_sizes == b.dir_disk_sizes);
    EXPECT_EQ(a.big_disk_bytes, b.big_disk_bytes);
    EXPECT_EQ(a.total_disk_bytes, b.total_disk_bytes);
    EXPECT_EQ(a.cat_disk_bytes, b.cat_disk_bytes);
    EXPECT_EQ(a.unreadable, b.unreadable);
    EXPECT_EQ(a.cloud_folders, b.cloud_folders);
    EXPECT_EQ(a.shared_disk_bytes, b.shared_disk_bytes);
    EXPECT_EQ(a.style, b.style);
    const FileRecords& ra = a.records;
    const FileRecords& rb = b.records;
    EXPECT_EQ(ra.separator(), rb.separator());
    EXPECT_EQ(ra.categories(), rb.categories());
    // Asserted, not expected, because the loop indexes both sides by the first one's count: with 3
    // folders against 2, index 2 would be asked of a side that lacks it.
    ASSERT_EQ(ra.folder_count(), rb.folder_count());
    for (std::uint32_t i = 0; i < ra.folder_count(); ++i) {
        EXPECT_EQ(ra.folder_name(i), rb.folder_name(i));
        EXPECT_EQ(ra.parent(i), rb.parent(i));
    }
    ASSERT_EQ(ra.size(), rb.size());
    for (std::size_t i = 0; i < ra.size(); ++i) {
        EXPECT_EQ(ra.path(i), rb.path(i));
        EXPECT_EQ(ra.file(i).bytes, rb.file(i).bytes);
        EXPECT_EQ(ra.file(i).disk, rb.file(i).disk);
        EXPECT_EQ(ra.file(i).has_time, rb.file(i).has_time);
        EXPECT_EQ(ra.file(i).modified, rb.file(i).modified);
        EXPECT_EQ(ra.file(i).category, rb.file(i).category);
    }
}

std::string bytes_of(const ScanResult& result) {
    std::string out;
    EXPECT_TRUE(interchange::write_result_file(result, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    }));
    return out;
}

interchange::ResultFileOutcome parse(const std::string& bytes) {
    return interchange::read_result_file(
        bytes.size(), [&bytes](std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
            // Near the end the request is trimmed to what is left: with 10 bytes, offset 8 and
            // length 8 it copies 2 and reports 2. The subtraction is unsigned, so the offset must
            // not lie past the end.
            const std::size_t n = std::min<std::size_t>(length, bytes.size() - offset);
            std::copy_n(bytes.data() + offset, n, buffer);
            return std::optional<std::size_t>(n);
        });
}

// Every field filled, names that are not valid UTF-8 included.
ScanResult full_result() {
    // The numbers do not agree with each other: a file of 6000000 bytes sits in a total of 9000,
    // and file_count says 4 beside two records. They must come back unchanged, so a reader that
    // recomputed or cross-checked totals would fail here.
    ScanResult r;
    r.dir_sizes = {{"R", 9000}, {"R/مجلد", 7000}, {"R/\xff\xfe", 1000}};
    r.dir_disk_sizes = FolderSpaces{{"R", 16384}, {"R/مجلد", 8192}, {"R/\xff\xfe", 4096}};
    r.big_files = {{"R/مجلد/ملف.bin", 6000000}, {"R/a", 5300000}};
    r.big_disk_bytes = {4096, 5300224};
    r.total_bytes = 9000;
    r.file_count = 4;
    r.cat_bytes = {{"videos", 7000}, {"other", 2000}};
    r.cat_disk_bytes = {{"videos", 8192}, {"other", 4096}};
    r.unreadable = {{"R/locked", platform::ListingFailure::denied}};
    r.cloud_folders = {"R/OneDrive"};
    r.shared_disk_bytes = 4096;
    r.style = paths::Style::windows;
    r.records = FileRecords('\\');
    // add_folder returns the index that children name as their parent, so folders are added before
    // what they hold. Only the first file has a time, which sends both states of has_time through
    // the file.
    const std::uint32_t root = r.records.add_folder("R", FileRecords::NO_PARENT);
    const std::uint32_t inner = r.records.add_folder("مجلد", root);
    r.records.add_file("ملف.bin", 6000000, 4096, 1700000000, inner,
                       r.records.category_place("videos"));
    r.records.add_file("a", 5300000, 5300224, std::nullopt, root,
                       r.records.category_place("other"));
    return r;
}

TEST(ResultFile, CarriesEveryFieldBackAsItWas) {
    const auto read = parse(bytes_of(full_result()));
    ASSERT_TRUE(read.result);
    expect_same(*read.result, full_result());
    // A result without folder disk sizes stays without them.
    ScanResult older = full_result();
    older.dir_disk_sizes = {};
    const auto read_older = parse(bytes_of(older));
    ASSERT_TRUE(read_older.result);
    EXPECT_TRUE(read_older.result->dir_disk_sizes.empty());
}

TEST(ResultFile, RefusesEveryFileCutShort) {
    const std::string whole = bytes_of(full_result());
    // Runs from zero bytes to one short of the whole, so cuts at field borders and inside fields
    // are both tried.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const auto read = parse(whole.substr(0, length));
        EXPECT_FALSE(read.result) << length;
        EXPECT_NE(read.failure, interchange::ResultFileFailure::none) << length;
    }
}

// Writes `value` as the file's little-endian number at `offset`.
std::string with_number(std::string bytes, std::size_t offset, std::uint64_t value) {
    // Lowest byte first: 99 becomes 63 hex and seven zero bytes. Eight bytes are overwritten in
    // place, so the length and the other offsets stay valid; offset + 8 must not pass the end.
    for (std::size_t i = 0; i < 8; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(ResultFile, RefusesWhatNoScanWrites) {
    using F = interchange::ResultFileFailure;
    ScanResult two;
    two.dir_sizes = {{"R/a", 1}, {"R/b", 2}};
    two.unreadable = {{"R/a", platform::ListingFailure::gone}};
    const std::string good = bytes_of(two);
    // Magic, four totals, the disk flag: the folders' count comes next.
    constexpr std::size_t folders_at = 8 + 5 * 8;
    std::string repeated = good;
    // The first R/b is the one in the folder sizes, and the replacement is as long, so only the
    // name changes: folder R/a now comes twice.
    repeated.replace(repeated.find("R/b"), 3, "R/a");
    // The unreadable folder's reason sits before the cloud count, the style,
    // the four numbers of empty records and the end mark.
    const std::size_t reason_at = good.size() - 4 - 4 * 8 - 8 - 8 - 8;
    // A file whose folder is not among the records' folders.
    ScanResult recorded;
    const std::uint32_t root = recorded.records.add_folder("R", FileRecords::NO_PARENT);
    recorded.records.add_file("a", 1, 1, std::nullopt, root, recorded.records.category_place("x"));
    const std::string with_file = bytes_of(recorded);
    // Counted from the end: 4 bytes of end mark, one 8-byte number, then the folder's index, 20
    // bytes back in all. The only folder is 0, so index 1 points at nothing.
    const std::size_t folder_at = with_file.size() - 4 - 8 - 8;
    // A folder count of 2^60 is refused as too_large, while 2^40 in the number after it is
    // reported as truncated, since the bytes run out. A wrong end mark of the right length also
    // reads as truncated, and a byte after the mark as bad_field.
    const struct {
        std::string bytes;
        F failure;
    } cases[] = {
        {"NOTASCAN" + good.substr(8), F::not_result},
        {good + "x", F::bad_field},
        {with_number(good, folders_at, std::uint64_t{1} << 60), F::too_large},
        {with_number(good, folders_at + 8, std::uint64_t{1} << 40), F::truncated},
        {with_number(good, reason_at, 99), F::bad_field},
        {repeated, F::bad_field},
        {good.substr(0, good.size() - 4) + "end.", F::truncated},
        {with_number(with_file, folder_at, 1), F::bad_field},
        {with_number(with_file, folder_at - 8, 2), F::bad_field},
    };
    // Both undamaged files must parse first, or a refusal below could come from the base file and
    // not from the one change made to it.
    ASSERT_TRUE(parse(good).result);
    ASSERT_TRUE(parse(with_file).result);
    for (const auto& c : cases) {
        const auto read = parse(c.bytes);
        EXPECT_FALSE(read.result);
        EXPECT_EQ(read.failure, c.failure) << c.bytes.size();
    }
}

// Random damage to a good file: every byte flipped, cut or repeated ends in
// a result or a refusal, never a crash or a read past the bytes (the
// address-sanitized build runs it too).
TEST(ResultFile, SurvivesRandomDamage) {
    const std::string good = bytes_of(full_result());
    // The standard fixes mt19937's output, so this seed gives the same damage in every run and a
    // failing round can be repeated.
    std::mt19937 random(47);
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = good;
        // One to four bytes are written per round, and each fifth round also cuts the file,
        // possibly to nothing. A new byte can equal the old one or merely alter a stored size, so
        // a result is allowed; it must come exactly when the failure is none.
        for (int change = 0; change < 1 + round % 4; ++change) {
            const std::size_t at = random() % damaged.size();
            damaged[at] = static_cast<char>(random());
        }
        if (round % 5 == 0)
            damaged.resize(random() % damaged.size());
        const auto read = parse(damaged);
        EXPECT_EQ(read.result.has_value(), read.failure == interchange::ResultFileFailure::none);
    }
}

constexpr std::uint32_t DIRECTORY = 0x10;

void add(VolumeBuilder& v, std::uint64_t number, const RecordBuilder& record) {
    v.put(number, record.bytes());
    v.mark(number, true);
}

// A small volume: an Arabic folder with a file, a file of two names, a
// sparse file.
Bytes small_volume() {
    // Record 32 is the folder, and the names with {32, 32} as parent lie in it. Three files give
    // four names to count, since record 34 is one.dat in the root and two.dat in the folder.
    VolumeBuilder v;
    add(v, 32,
        RecordBuilder(32, true)
            .standard_information(DIRECTORY)
            .file_name(VolumeBuilder::root(), 1, u"مجلد")
            .non_resident(0xA0, u"$I30", 0, 0, {{0, 57, 1}}, 4096));
    add(v, 33, RecordBuilder(33).file_name({32, 32}, 1, u"ملف.txt").resident(0x80, u"", Bytes(10)));
    add(v, 34,
        RecordBuilder(34)
            .file_name(VolumeBuilder::root(), 1, u"one.dat")
            .file_name({32, 32}, 1, u"two.dat")
            .non_resident(0x80, u"", 0, 2, {{0, 60, 3}}, 10000));
    // The runs cover clusters 0 to 1464: 2 stored ones and a hole of 1463. At 4096 bytes each,
    // 1465 clusters make 6000640 bytes, enough for the size of 6000000, while only 2 * 4096 = 8192
    // are on disk.
    add(v, 35,
        RecordBuilder(35)
            .file_name(VolumeBuilder::root(), 3, u"big.bin")
            .non_resident(0x80, u"", 0, 1464, {{0, 62, 2}, {2, 0, 1463, true}}, 6000000, 0x8000,
                          8192));
    return v.image();
}

std::string write_image(const FixtureTree& t, const Bytes& image) {
    const std::string path = t.path("volume.img");
    // The temporary stream closes at the end of this statement, so the image is completely written
    // before a scan gets its path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    return path;
}

ScanResult direct_scan(const std::string& image, const std::string& root) {
    auto q = std::make_shared<ScanQueue>();
    VolumeScan job(image, root, q, std::make_shared<StopFlag>(false));
    // The queue is read only after run() returns, so ScanDone has to be in it by then; other
    // messages are passed over. Without one the helper throws, which gtest reports as a failure,
    // and no empty result gets compared.
    job.run();
    std::optional<ScanResult> result;
    while (auto message = q->take())
        if (auto* done = std::get_if<ScanDone>(&*message))
            result = std::move(done->result);
    if (!result)
        throw std::runtime_error("the direct scan did not finish");
    return std::move(*result);
}

interchange::ResultFileOutcome read_file(const std::string& path) {
    platform::InputFile input(path);
    if (!input.is_open())
        return {};
    return interchange::read_result_file(
        input.size(), [&input](std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
            return input.read_at(offset, buffer, length);
        });
}

std::string as_json(const std::string& root, const ScanResult& r) {
    std::ostringstream out;
    cli::write_result(root, r, true, out);
    return out.str();
}

TEST(ElevatedReader, ItsFileReadBackIsTheDirectScan) {
    FixtureTree t;
    const std::string image = write_image(t, small_volume());
    t.folder("private");
    const std::string file = t.path("private/drive.scan");
    std::ostringstream err;
    ASSERT_EQ(cli::ntfs_write_command(image, "C:\\", file, err), 0) << err.str();
    const auto read = read_file(file);
    ASSERT_TRUE(read.result) << static_cast<int>(read.failure);
    const ScanResult direct = direct_scan(image, "C:\\");
    expect_same(*read.result, direct);
    EXPECT_EQ(as_json("C:\\", *read.result), as_json("C:\\", direct));
    EXPECT_EQ(read.result->file_count, 4u);
    // A record for every name counted, for the filters.
    EXPECT_EQ(read.result->records.size(), read.result->file_count);
    // Never over a file already there.
    EXPECT_EQ(cli::ntfs_write_command(image, "C:\\", file, err), 1);
    EXPECT_NE(err.str().find("cannot be made new"), std::string::npos);
}

#ifndef _WIN32
TEST(ElevatedReader, WritesNothingWhereOthersMayWrite) {
    FixtureTree t;
    const std::string image = write_image(t, small_volume());
    t.folder("shared");
    // perms::all opens the folder to writing by group and others, which the command must refuse
    // without leaving a file behind.
    std::filesystem::permissions(t.path("shared"), std::filesystem::perms::all);
    std::ostringstream err;
    EXPECT_EQ(cli::ntfs_write_command(image, "C:\\", t.path("shared/drive.scan"), err), 1);
    EXPECT_FALSE(std::filesystem::exists(t.path("shared/drive.scan")));
    EXPECT_EQ(cli::ntfs_write_command(image, "C:\\", "drive.scan", err), 1);
    // Nor through a link to a private folder.
    t.folder("private");
    t.symlink(t.path("private"), "linked");
    EXPECT_EQ(cli::ntfs_write_command(image, "C:\\", t.path("linked/drive.scan"), err), 1);
    EXPECT_FALSE(std::filesystem::exists(t.path("private/drive.scan")));
    // The same folder by its own path works with the same image, so the refusals above came from
    // the paths given.
    EXPECT_EQ(cli::ntfs_write_command(image, "C:\\", t.path("private/drive.scan"), err), 0);
}
#endif

TEST(ElevatedReader, NamesOnlyADriveRootsVolume) {
    EXPECT_EQ(volume_of_drive_root("C:\\"), "\\\\.\\C:");
    EXPECT_EQ(volume_of_drive_root("d:/"), "\\\\.\\d:");
    for (const char* other : {"C:", "C:\\Users", "\\\\server\\share\\", "/", "", "1:\\"})
        EXPECT_EQ(volume_of_drive_root(other), "") << other;
}

TEST(ElevatedReader, ItsCommandLineSplitsBackIntoTheSameArguments) {
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"scan", "--ntfs", "\\\\.\\C:", "--root", "C:\\"}, "scan --ntfs \\\\.\\C: --root C:\\"},
        {{"C:\\Users\\مستخدم اول\\"}, "\"C:\\Users\\مستخدم اول\\\\\""},
        {{"a\"b", "x\\\"y"}, "\"a\\\"b\" \"x\\\\\\\"y\""},
        {{"", "z"}, "\"\" z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::command_line(c.arguments), c.line);
}

platform::ElevatedRun ended(platform::ElevatedEnd end, std::uint32_t code = 0,
                            std::string reason = {}) {
    return {end, code, std::move(reason)};
}

// What the engine posted: a note's text, or the kind of its end.
struct Posted {
    std::vector<std::string> notes;
    std::optional<ScanResult> done;
    bool cancelled = false;
};

Posted drain(ScanQueue& q) {
    Posted posted;
    while (auto message = q.take()) {
        // Progress without a note is dropped, so the size of notes counts sentences and not
        // progress messages.
        if (auto* p = std::get_if<ScanProgress>(&*message); p && !p->note.empty())
            posted.notes.push_back(p->note);
        if (auto* done = std::get_if<ScanDone>(&*message))
            posted.done = std::move(done->result);
        posted.cancelled = posted.cancelled || std::holds_alternative<ScanCancelled>(*message);
    }
    return posted;
}

TEST(ElevatedReader, AnyFailureSaysWhyAndLeavesTheDriveToTheWalk) {
    FixtureTree t;
    const std::string image = write_image(t, small_volume());
    using platform::ElevatedEnd;
    // The stand-in starts the real verb when "granted", as the prompt would.
    auto verb = [&image](const std::vector<std::string>& a) {
        // Elements 4 and 6 are the root and the output file, as the checks in the loop confirm.
        // Element 2, the device, is replaced by the image; the file written is a real one.
        std::ostringstream err;
        return cli::ntfs_write_command(image, a.at(4), a.at(6), err);
    };
    // "no file" and "garbage" both exit with 0, so the exit code alone must not count: the file
    // has to be there and parse. For "not started" the runner's own reason is carried into the
    // note.
    const struct {
        const char* name;
        std::function<platform::ElevatedRun(const std::vector<std::string>&)> run;
        const char* reason;  // empty: the result is posted
    } cases[] = {
        {"refused", [](auto&) { return ended(ElevatedEnd::refused); }, "لم تمنح صلاحية المسؤول"},
        {"not started", [](auto&) { return ended(ElevatedEnd::not_started, 0, "لا يوجد"); },
         "تعذر تشغيل القارئ بصلاحية المسؤول: لا يوجد"},
        {"failed", [](auto&) { return ended(ElevatedEnd::exited, 1); }, "لم يستطع القارئ"},
        {"no file", [](auto&) { return ended(ElevatedEnd::exited, 0); },
         "تعذرت قراءة ملف نتيجة القارئ"},
        {"garbage",
         [](const std::vector<std::string>& a) {
             std::ofstream(a.at(6), std::ios::binary) << "DUSTSCN1 and then nothing";
             return ended(ElevatedEnd::exited, 0);
         },
         "ملف نتيجة القارئ"},
        {"granted",
         [&verb](const std::vector<std::string>& a) {
             return ended(ElevatedEnd::exited, static_cast<std::uint32_t>(verb(a)));
         },
         ""},
    };
    for (const auto& c : cases) {
        auto q = std::make_shared<ScanQueue>();
        ScanEngine engine(t.root(), q, std::make_shared<StopFlag>(false));
        std::vector<std::string> seen;
        const bool read = read_drive_elevated(engine, "\\\\.\\C:", t.path("private"),
                                              [&](const auto& arguments, const StopFlag&) {
                                                  seen = arguments;
                                                  return c.run(arguments);
                                              });
        ASSERT_EQ(seen.size(), 7u) << c.name;
        EXPECT_EQ(seen[2], "\\\\.\\C:");
        EXPECT_EQ(seen[4], t.root());
        EXPECT_EQ(std::filesystem::path(seen[6]).parent_path(),
                  std::filesystem::path(t.path("private")));
        const Posted posted = drain(*q);
        EXPECT_EQ(read, std::string(c.reason).empty()) << c.name;
        // Whatever happened, the file is gone while the folder remains, as is_empty throws for a
        // missing path. The next case uses the same folder.
        EXPECT_TRUE(std::filesystem::is_empty(t.path("private")))
            << c.name << ": the result file is left behind";
        if (std::string(c.reason).empty()) {
            ASSERT_TRUE(posted.done) << c.name;
            EXPECT_EQ(posted.done->file_count, 4u);
            EXPECT_TRUE(posted.notes.empty());
        } else {
            ASSERT_EQ(posted.notes.size(), 1u) << c.name;
            // rfind from position 0 can match only at the start, so this tests how the note
            // begins: the fixed opening, then the reason. What follows the reason is left open.
            EXPECT_EQ(
                posted.notes[0].rfind("فحص بالمرور على المجلدات: " + std::string(c.reason), 0), 0u)
                << c.name << ": " << posted.notes[0];
            EXPECT_FALSE(posted.done);
        }
    }
}

TEST(ElevatedReader, AStopEndsTheWaitAndTheScan) {
    FixtureTree t;
    auto q = std::make_shared<ScanQueue>();
    ScanEngine engine(t.root(), q, std::make_shared<StopFlag>(false));
    // A stop returns true although there is no result: true means the scan is dealt with, by a
    // result or a cancellation, and false sends the engine on to its own walk. False here would
    // start a walk after a stop.
    EXPECT_TRUE(read_drive_elevated(
        engine, "\\\\.\\C:", t.path("private"),
        [](const auto&, const StopFlag&) { return ended(platform::ElevatedEnd::stopped); }));
    EXPECT_TRUE(drain(*q).cancelled);
}

TEST(ElevatedReader, AFailedReaderLetsTheEngineWalk) {
    FixtureTree t;
    t.file("a.bin", 1000);
    auto q = std::make_shared<ScanQueue>();
    ScanEngine engine(t.root(), q, std::make_shared<StopFlag>(false));
    // engine.run() calls this hook before it falls back to walking. The private folder lies inside
    // the scanned tree, so the total of exactly 1000 also shows that no bytes were left there.
    engine.read_instead = [&t](ScanEngine& e) {
        return read_drive_elevated(
            e, "\\\\.\\C:", t.path("private"),
            [](const auto&, const StopFlag&) { return ended(platform::ElevatedEnd::refused); });
    };
    engine.run();
    const Posted posted = drain(*q);
    ASSERT_TRUE(posted.done);
    EXPECT_EQ(posted.done->total_bytes, 1000u);
    ASSERT_EQ(posted.notes.size(), 1u);
}

// The system's own runner: on Windows (and under Wine) a reader that
// cannot be started says why and leaves the drive to the walk; elsewhere
// there is no prompt at all.
TEST(ElevatedReader, TheSystemsRunnerFallsBackWithItsSentence) {
    FixtureTree t;
    auto q = std::make_shared<ScanQueue>();
    ScanEngine engine(t.root(), q, std::make_shared<StopFlag>(false));
    const std::string missing = t.path("missing/dustora-cli.exe");
    EXPECT_FALSE(read_drive_elevated(engine, "\\\\.\\C:", t.path("private"),
                                     [&missing](const auto& arguments, const StopFlag& stop) {
                                         return platform::run_elevated(missing, arguments, stop);
                                     }));
    const Posted posted = drain(*q);
    ASSERT_EQ(posted.notes.size(), 1u);
#ifdef _WIN32
    const std::string expected = "تعذر تشغيل القارئ بصلاحية المسؤول: ";
    // The sentence ends in a colon and a reason whose wording is not fixed, so only its presence
    // is checked: the note must be longer than both fixed parts together.
    EXPECT_GT(posted.notes[0].size(),
              std::string("فحص بالمرور على المجلدات: ").size() + expected.size());
#else
    const std::string expected = "القارئ بصلاحية المسؤول غير متاح على هذا النظام";
#endif
    EXPECT_EQ(posted.notes[0].rfind("فحص بالمرور على المجلدات: " + expected, 0), 0u)
        << posted.notes[0];
}

}  // namespace
}  // namespace dustora::scan::ntfs

// A fuzz target over the NTFS reader, in the libFuzzer form: any bytes, as
// a record, a runlist, an attribute list, or a patch over a valid volume,
// must be read without a crash, an out-of-bounds access or unbounded work.
// fuzz_driver.cpp runs it without libFuzzer; with clang it links as is with
// -fsanitize=fuzzer.

#include <cstdint>
#include <cstring>
#include <vector>

#include "ntfs_builder.h"
#include "ntfs_fuzz.h"
#include "scan/ntfs/file_record.h"
#include "scan/ntfs/runlist.h"
#include "scan/ntfs/volume_table.h"
#include "scan/ntfs/volume_tree.h"

namespace dustora::ntfs_test {

const scan::ntfs::RecordGeometry geometry{RECORD_SIZE, 128, CLUSTER_SIZE};

const Bytes& fuzz_volume() {
    static const Bytes image = [] {
        VolumeBuilder v;
        Bytes list;
        for (const Bytes& e : {list_entry(0x30, 0, {32, 32}), list_entry(0x80, 0, {33, 1})})
            list.insert(list.end(), e.begin(), e.end());
        v.put(32, RecordBuilder(32)
                      .resident(0x20, u"", list)
                      .file_name(VolumeBuilder::root(), 1, u"a")
                      .bytes());
        v.put(33, RecordBuilder(1, false, {32, 32})
                      .file_name(VolumeBuilder::root(), 0, u"b")
                      .non_resident(0x80, u"", 0, 1, {{0, 60, 2}}, 5000)
                      .bytes());
        v.put(34, RecordBuilder(34, true).file_name(VolumeBuilder::root(), 1, u"d").bytes());
        v.put(35,
              RecordBuilder(35).file_name({34, 34}, 1, u"e").resident(0x80, u"", Bytes(4)).bytes());
        for (const std::uint64_t n : {32, 33, 34, 35})
            v.mark(n, true);
        return v.image();
    }();
    return image;
}

}  // namespace dustora::ntfs_test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace dustora;
    using namespace dustora::scan::ntfs;
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0] % 4;
    ++data;
    --size;
    if (mode == 0) {
        std::vector<std::uint8_t> record(ntfs_test::RECORD_SIZE);
        std::memcpy(record.data(), data, std::min(size, record.size()));
        parse_file_record(record, ntfs_test::geometry, (size & 1) != 0);
    } else if (mode == 1) {
        if (size >= 2)
            decode_runlist({data + 2, size - 2}, data[0], data[0] + data[1], 128);
    } else if (mode == 2) {
        parse_attribute_list({data, size});
    } else if (size >= 4) {
        ntfs_test::Bytes image = ntfs_test::fuzz_volume();
        std::uint32_t at = 0;
        std::memcpy(&at, data, 4);
        at %= static_cast<std::uint32_t>(image.size());
        const std::size_t length = std::min<std::size_t>(size - 4, image.size() - at);
        std::memcpy(image.data() + at, data + 4, length);
        ntfs_test::MemoryVolume source(std::move(image));
        StopFlag stop{false};
        auto table = read_volume_table(source, stop);
        if (auto* read = std::get_if<VolumeTable>(&table))
            build_volume_tree(*read, "R", stop, nullptr);
    }
    return 0;
}

/*
 * Checks the exact bytes of the exported text: UTC times, ncdu strings and the CSV listing. The
 * CSV test feeds a small tree to the writer in walk order, parent before children, and compares
 * the whole output at the end. A folder's row can only come once its totals are known, so it
 * follows the rows of what it holds.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/utc_time.h"
#include "interchange/csv_writer.h"
#include "interchange/ncdu_writer.h"

using namespace dustora::interchange;

namespace {

// An item of `kind` named `name`, the rest as a listing leaves it.
TreeItem named(std::string_view name, ItemKind kind, Exclusion why = Exclusion::none) {
    TreeItem item;
    item.name = name;
    item.kind = kind;
    item.exclusion = why;
    return item;
}

}  // namespace

TEST(IsoUtc, CivilDatesInUtc) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00Z"},          {-1, "1969-12-31T23:59:59Z"},
        {951782400, "2000-02-29T00:00:00Z"},  {1798959792, "2027-01-03T07:03:12Z"},
        {4102444799, "2099-12-31T23:59:59Z"}, {-2208988800, "1900-01-01T00:00:00Z"},
    };
    for (const auto& [seconds, want] : cases)
        EXPECT_EQ(dustora::iso_utc(seconds), want) << seconds;
}

TEST(NcduString, BytesKeptOnlyQuotesAndControlsEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"t\tn\n\x01\x1f", "\"t\\u0009n\\u000a\\u0001\\u001f\""},
        {"مجلد", "\"مجلد\""},
        {"caf\xe9\xff", "\"caf\xe9\xff\""},
    };
    for (const auto& [name, want] : cases) {
        std::string got;
        append_ncdu_string(got, name);
        EXPECT_EQ(got, want);
    }
}

TEST(CsvWriter, RowsTotalsQuotingAndHeader) {
    std::ostringstream out;
    OutputBytes bytes(out, false);
    {
        // The inner block ends the writer's life before `finish()` is called on the bytes it
        // writes to.
        CsvWriter csv(bytes);
        TreeItem root = named("r", ItemKind::folder);
        root.disk_size = 4096;
        root.modified = 0;
        csv.open_folder(root, "r");
        TreeItem a = named("a,\"b\"", ItemKind::file);
        a.size = 10;
        a.disk_size = 4096;
        a.links = 2;
        a.id = {1, 7};
        a.modified = 951782400;
        csv.item(a, "r/a,\"b\"");
        TreeItem link = named("l", ItemKind::special);
        // An item of kind special leaves no row and is not counted: `r` ends with 2 files.
        csv.item(link, "r/l");
        TreeItem sub = named("s", ItemKind::folder);
        sub.disk_size = 4096;
        csv.open_folder(sub, "r/s");
        // Keeps the id {1, 7}, so this is a second name of the same file. Its size counts again
        // but its disk space does not: `r` totals 10 + 10 = 20 bytes, and 4096 each for `r`, `a`
        // and `s`, 12288 on disk.
        TreeItem again = a;
        again.name = "c\xff";
        csv.item(again, "r/s/c\xff");
        csv.close_folder();
        csv.close_folder();
    }
    ASSERT_TRUE(bytes.finish());
    EXPECT_EQ(out.str(),
              "\xEF\xBB\xBFpath,kind,size,size_on_disk,files,folders,modified\r\n"
              "\"r/a,\"\"b\"\"\",file,10,4096,1,0,2000-02-29T00:00:00Z\r\n"
              "r/s/c\xEF\xBF\xBD,file,10,0,1,0,2000-02-29T00:00:00Z\r\n"
              "r/s,folder,10,4096,1,0,\r\n"
              "r,folder,20,12288,2,1,1970-01-01T00:00:00Z\r\n");
}

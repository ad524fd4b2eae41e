/*
 * Builds the tree rows for used space the folders do not show, and turns rows into keys and back.
 * add_unexplained_rows stores a key on each row, unexplained_row_key reads it from a row, and
 * part_for_key finds the part it explains. A key holds only an index, so it must be looked up in
 * the same parts list the rows were built from.
 */
#include "app/pages/unexplained_rows.h"

#include <QTreeWidgetItem>

#include "app/kit/palette.h"
#include "app/kit/view_kit.h"
#include "app/shell/size_texts.h"

namespace dustora::app {

namespace {

// The tree's columns: the name, the size and the share; the share is left
// empty, as a part may be larger than everything the folders hold.
constexpr int name_column = 0;
constexpr int size_column = 1;
constexpr int key_role = Qt::UserRole + 41;
// The length is given because the text starts with a zero byte, where a plain C string would end:
// 1 zero byte, 11 letters and a colon make 13.
const std::string key_prefix{"\0unexplained:", 13};

QString size_or_unknown(const std::optional<std::uint64_t>& bytes) {
    return bytes ? size_cell(*bytes) : QString("غير معروف");
}

QTreeWidgetItem* part_row(QTreeWidgetItem* parent, const QString& name,
                          const std::optional<std::uint64_t>& bytes, std::size_t index) {
    auto* row = new QTreeWidgetItem(parent);
    row->setText(name_column, name);
    row->setText(size_column, size_or_unknown(bytes));
    row->setTextAlignment(name_column, cell_start);
    row->setTextAlignment(size_column, cell_end);
    row->setData(name_column, key_role, QString::fromStdString(unexplained_key(index)));
    row->setForeground(name_column, QColor(palette::muted));
    return row;
}

}  // namespace

std::string unexplained_key(std::size_t index) {
    return key_prefix + std::to_string(index);
}

std::optional<std::size_t> unexplained_index(const std::string& key) {
    // The prefix alone is no key: at least one digit must follow, and nothing but digits. After
    // the prefix, "12" gives 1, then 1 * 10 + 2 = 12.
    if (!key.starts_with(key_prefix) || key.size() == key_prefix.size())
        return std::nullopt;
    std::size_t index = 0;
    for (std::size_t i = key_prefix.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9')
            return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(key[i] - '0');
    }
    return index;
}

std::optional<scan::UnexplainedPart> part_for_key(const std::vector<scan::UnexplainedPart>& parts,
                                                  const std::string& key) {
    const std::optional<std::size_t> index = unexplained_index(key);
    if (!index || *index > parts.size())
        return std::nullopt;
    // With 3 parts, indexes 0 to 2 give a part, 3 goes on to the group below, and 4 was refused
    // above.
    if (*index < parts.size())
        return parts[*index];
    scan::UnexplainedPart group;
    group.name = "مساحة لا تظهر في المجلدات";
    group.bytes = scan::known_unexplained_bytes(parts);
    group.reason =
        "ما يقول القرص إنه مستخدم ولا تظهره المجلدات، مقسما الى أجزائه تحته؛ الأجزاء "
        "غير المعروفة الحجم لا تدخل في هذا المجموع";
    return group;
}

void add_unexplained_rows(QTreeWidgetItem* root, const std::vector<scan::UnexplainedPart>& parts) {
    if (parts.empty())
        return;
    // The index parts.size() yields the group, so the optional holds a value here.
    const auto group = part_for_key(parts, unexplained_key(parts.size()));
    QTreeWidgetItem* row =
        part_row(root, QString::fromStdString(group->name), group->bytes, parts.size());
    row->setToolTip(name_column, "اختر جزءا لترى سببه وما يمكن فعله به");
    for (std::size_t i = 0; i < parts.size(); ++i)
        part_row(row, QString::fromStdString(parts[i].name), parts[i].bytes, i);
}

std::optional<std::string> unexplained_row_key(const QTreeWidgetItem* row) {
    const QVariant key = row->data(name_column, key_role);
    // A row that never had key_role set gives an invalid QVariant.
    if (!key.isValid())
        return std::nullopt;
    return key.toString().toStdString();
}

}  // namespace dustora::app

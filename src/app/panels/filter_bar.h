#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "filter/file_filter.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace dustora::app {

class Btn;

// The filter above the tree, the largest files, the map and the statistics:
// a name (text or wildcards), a size range, an age, a category, whether
// letters compare with their case; under it what the filter matched, or why
// it cannot be used.
class FilterBar : public QWidget {
  public:
    // The fields' texts, as typed.
    struct Fields {
        QString name;
        QString min;
        QString max;
        QString older;
        QString newer;
        std::string category;           // a key of the file types; empty for all
        std::optional<bool> fold_case;  // the platform's way when not given
    };

    // `changed` is called on every edit, `show_stats` by "احصاءات".
    FilterBar(QWidget* parent, std::function<void()> changed, std::function<void()> show_stats);

    // The filter the fields say, judged at `now`; nothing, with `problem`
    // set, when a field is not valid.
    std::optional<filter::FileFilter> filter(std::int64_t now,
                                             filter::FilterProblem& problem) const;
    // Fills the fields (a row of the statistics chose them) and calls `changed`.
    void set(const Fields& fields);
    // Empties every field and calls `changed`.
    void clear();
    // The line under the fields.
    void show_state(const QString& text, bool problem);

  private:
    // A field added to `row`, `label` its accessible name and, when
    // `labelled`, the text before it.
    QLineEdit* field(QWidget* row, const QString& label, const QString& hint, int width,
                     bool labelled = true);

    std::function<void()> changed_;
    QLineEdit* name_ = nullptr;
    QLineEdit* min_ = nullptr;
    QLineEdit* max_ = nullptr;
    QLineEdit* older_ = nullptr;
    QLineEdit* newer_ = nullptr;
    QComboBox* category_ = nullptr;
    QCheckBox* case_ = nullptr;
    QCheckBox* bounds_ = nullptr;
    Btn* clear_ = nullptr;
    QLabel* state_ = nullptr;
};

}  // namespace dustora::app

#pragma once

#include <functional>

#include "app/kit/labelled_combo.h"
#include "app/shell/ui_seam.h"
#include "scan/size_kind.h"

class QHBoxLayout;

namespace dustora::app {

// The drop-down "الحجم:" of a page's toolbar: whether its sizes are the
// files' length or the space they take on disk.
class SizeKindChoice : public LabelledCombo {
  public:
    // Adds the label and the drop-down to `row` of the toolbar `bar`, showing
    // `kind`; `chosen` hears each choice the user makes.
    SizeKindChoice(QWidget* bar, QHBoxLayout* row, scan::SizeKind kind,
                   std::function<void(scan::SizeKind)> chosen);

    // Shows `kind`; only the user's choices are told to `chosen`.
    void show_kind(scan::SizeKind kind);
};

// The kind the user chose in an earlier run; the files' length when none
// was kept, or what was kept is not a kind.
scan::SizeKind remembered_size_kind(UiSeam& ui);
void remember_size_kind(UiSeam& ui, scan::SizeKind kind);

}  // namespace dustora::app

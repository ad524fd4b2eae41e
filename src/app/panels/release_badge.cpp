#include "app/panels/release_badge.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/widget_kit.h"
#include "app/shell/poll.h"
#include "core/build_settings.h"

namespace dustora::app {

namespace {

constexpr std::chrono::milliseconds startup_poll{500};
constexpr const char* tag_colour = "#8FE3AE";

using NewerRelease = std::optional<std::pair<std::string, std::string>>;

}  // namespace

ReleaseBadge::ReleaseBadge(QWidget* parent, JobRunner& jobs,
                           std::function<void(const std::string&)> open_link)
    : QWidget(parent), jobs_(jobs), open_link_(std::move(open_link)) {
    setObjectName("panel");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString("QWidget#panel { background: %1; }").arg(palette::navy));
    hide();
}

void ReleaseBadge::check(const updater::Fetch& fetch) {
    // One value on its own queue; the check has no stop of its own, so
    // closing the window lets it go with nothing but its queue.
    auto q = std::make_shared<MessageQueue<NewerRelease>>();
    // Without a thread to check on, no newer release is known.
    if (!jobs_.start(JobEffect::reads, nullptr,
                     [q, fetch] { q->post(updater::newer_release(APP_VERSION, fetch)); }))
        q->post(NewerRelease{});
    poll(this, q, startup_poll, [this](const NewerRelease& found) {
        if (found)
            show_release(found->first, found->second);
        return Polling::done;
    });
}

void ReleaseBadge::show_release(const std::string& tag, const std::string& url) {
    if (layout() != nullptr && layout()->count() > 0)
        return;
    auto* row = layout() != nullptr ? static_cast<QHBoxLayout*>(layout()) : new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const std::string page = updater::release_page(url);
    // Placed from the left: the button at the left end, the tag right of it
    // (in a right-to-left row the first added stands at the right).
    QLabel* tag_label =
        make_label(this, QString::fromStdString(tag), ui_font(9, true), tag_colour, palette::navy);
    auto* button = new Btn(this, "يتوفر اصدار جديد", [this, page] { open_link_(page); },
                           {.kind = Btn::Kind::success, .size = 9, .pady = 3});
    place(row, tag_label, {.left = 8, .right = 8});
    row->addWidget(button);
    show();
}

}  // namespace dustora::app

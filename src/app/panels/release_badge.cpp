#include <QHBoxLayout>
#include <QLabel>
#include <thread>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/widget_kit.h"
#include "app/shell/poll.h"

namespace dustora::app {

namespace {

constexpr std::chrono::milliseconds startup_poll{500};
constexpr const char* tag_colour = "#8FE3AE";

using NewerRelease = std::optional<std::pair<std::string, std::string>>;

}  // namespace

void App::_check_updates() {
    // One value on its own queue; the worker is never joined and outlives
    // nothing but its queue if the window closes first.
    auto q = std::make_shared<MessageQueue<NewerRelease>>();
    std::thread([q, fetch = release_fetch] {
        q->post(updater::newer_release(APP_VERSION, fetch));
    }).detach();
    poll(this, q, startup_poll, [this](const NewerRelease& found) {
        if (found)
            _show_update(found->first, found->second);
        return Polling::done;
    });
}

void App::_show_update(const std::string& tag, const std::string& url) {
    if (update_box->layout() != nullptr && update_box->layout()->count() > 0)
        return;
    auto* row = update_box->layout() != nullptr ? static_cast<QHBoxLayout*>(update_box->layout())
                                                : new QHBoxLayout(update_box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const std::string page = updater::release_page(url);
    // Placed from the left: the button at the left end, the tag right of it
    // (in a right-to-left row the first added stands at the right).
    QLabel* tag_label = make_label(update_box, QString::fromStdString(tag), ui_font(9, true),
                                   tag_colour, palette::navy);
    auto* button = new Btn(update_box, "يتوفر اصدار جديد", [this, page] { open_link(page); },
                           {.kind = Btn::Kind::success, .size = 9, .pady = 3});
    place(row, tag_label, {.left = 8, .right = 8});
    row->addWidget(button);
    update_box->show();
}

void App::open_link(const std::string& url) {
    if (const auto failure = ui_->open_link(url))
        ui_->error("خطأ", "تعذر فتح الرابط:\n" + QString::fromStdString(*failure));
}

}  // namespace dustora::app

/*
 * Keeps a worker following the shown scan's folders and passes what it reports to the window.
 * start() ends any earlier following, picks the folders and polls the new job's queue. The shared
 * stop flag serves twice: its value tells the worker to end, and its identity tells a poll whether
 * it still belongs to the current following.
 */
#include "app/flows/follow_flow.h"

#include <QWidget>
#include <algorithm>

#include "app/shell/poll.h"
#include "core/paths.h"
#include "platform/folder_watch.h"

namespace dustora::app {

namespace {

constexpr std::chrono::milliseconds follow_poll{100};

// The result's folders, the shallowest first when there are more than may
// be followed.
std::vector<std::string> folders_of(const scan::ScanResult& result) {
    // Views into the result's own paths, so that picking copies no text; the returned strings are
    // copies the worker can keep after the result changes.
    std::vector<std::string_view> all;
    all.reserve(result.dir_sizes.size());
    for (const auto& [path, total] : result.dir_sizes)
        all.emplace_back(path);
    if (all.size() > scan::MOST_FOLLOWED) {
        const auto depth = [](std::string_view path) {
            return std::count_if(path.begin(), path.end(), [](char c) {
                return paths::is_separator(paths::native_style, c);
            });
        };
        // Depth is the number of separators: "/a" has 1 and "/a/b/c" has 3, so "/a" goes first.
        // This splits the list without sorting it, and folders of equal depth at the border fall
        // on either side. The size check above guarantees an element at this index, so the resize
        // below never lengthens the list.
        std::nth_element(
            all.begin(), all.begin() + scan::MOST_FOLLOWED, all.end(),
            [&](std::string_view a, std::string_view b) { return depth(a) < depth(b); });
        all.resize(scan::MOST_FOLLOWED + 1);
    }
    return {all.begin(), all.end()};
}

}  // namespace

FollowFlow::FollowFlow(QWidget* context, Shell shell, Hooks hooks)
    : context_(context), shell_(std::move(shell)), hooks_(std::move(hooks)) {}

void FollowFlow::start(const scan::ScanResult& result) {
    stop();
    stop_ = std::make_shared<StopFlag>(false);
    auto queue = std::make_shared<scan::FollowQueue>();
    auto job = std::make_shared<scan::FollowJob>(folders_of(result), queue, stop_,
                                                 platform::open_folder_watch());
    // Without a worker nothing is followed and no poll starts; the flag is dropped so that stop()
    // has nothing to do.
    if (!shell_.jobs.start(JobEffect::reads, stop_, [job] { job->run(); })) {
        stop_.reset();
        return;
    }
    poll(context_, queue, follow_poll,
         Overloaded{
             [this](const scan::FollowReach& reach) {
                 if (reach.reach == platform::WatchReach::limited)
                     shell_.set_status(
                         "بلغت متابعة التغييرات حد النظام: بعض المجلدات لا تتابع، "
                         "فاعد فحصها بمفتاح F5",
                         Tone::warn);
                 if (reach.reach == platform::WatchReach::none) {
                     shell_.set_status(
                         "لا تصل اشعارات التغيير من هذا المجلد (مثل مجلد شبكة)، "
                         "فاعد فحصه بمفتاح F5",
                         Tone::warn);
                     stop_.reset();
                     return Polling::done;
                 }
                 return Polling::go_on;
             },
             [this](scan::FollowChanges& changes) {
                 // Lost changes do not end the following: the folders that are known are still
                 // handed on, and the poll continues.
                 if (changes.lost)
                     shell_.set_status("فاتت بعض التغييرات، فاعد فحص المجلد بمفتاح F5", Tone::warn);
                 hooks_.changed(changes.folders);
                 return Polling::go_on;
             },
         },
         [this, mark = stop_] { return mark == stop_; });
}

void FollowFlow::stop() {
    if (!stop_)
        return;
    // The order matters: the worker sees the flag through its own share, and after the reset this
    // object could no longer set it.
    stop_->store(true);
    stop_.reset();
}

}  // namespace dustora::app

/*
 * Lets the user pick a saved scan and reads it away from the window's thread. open() marks the
 * window busy, hands a worker the file's path and a new queue, and starts polling; the worker
 * parses the file and posts either the scan or the reason it was refused. poll() takes that
 * message on the window's thread, undoes the busy state, and then passes the scan on or shows an
 * error. queue_ is both the channel and the mark of the current reading, so replacing it turns an
 * older reading's answer away.
 */
#include "app/flows/import_flow.h"

#include <QDir>
#include <fstream>

#include "app/kit/view_kit.h"
#include "app/shell/poll.h"

namespace dustora::app {

namespace {
constexpr std::chrono::milliseconds import_poll{100};
}

// The sentences carry no full stop, because poll() adds one when it builds the error box.
QString ImportFlow::failure_text(interchange::ImportFailure failure) {
    using interchange::ImportFailure;
    // With no default case, a compiler that warns about unhandled enumerators can point at a new
    // one that has no sentence yet.
    switch (failure) {
        case ImportFailure::none:
            break;
        case ImportFailure::read_failed:
            return "تعذرت قراءة الملف";
        case ImportFailure::gzip_broken:
            return "الملف مضغوط بصيغة gz لكنه تالف او ناقص";
        case ImportFailure::gzip_unsupported:
            return "هذه النسخة لا تقرأ ملفات gz، ففك ضغطه اولا";
        case ImportFailure::gzip_bomb:
            return "الملف المضغوط يتمدد اكثر مما يبلغه اي فحص، فتوقفت قراءته";
        case ImportFailure::truncated:
            return "الملف ينتهي قبل ان ينتهي الفحص، فهو مقطوع";
        case ImportFailure::not_json:
            return "الملف ليس بصيغة JSON";
        case ImportFailure::wrong_shape:
            return "الملف بصيغة JSON لكنه ليس فحصا بصيغة ncdu";
        case ImportFailure::unknown_version:
            return "الملف فحص بصيغة ncdu من اصدار لا يقرؤه البرنامج";
        case ImportFailure::too_deep:
            return "الملف يضع المجلدات بعضها في بعض اعمق من اي شجرة حقيقية";
        case ImportFailure::too_long:
            return "الملف فيه اسم او رقم اطول من اي اسم او رقم حقيقي";
        case ImportFailure::too_much_space:
            return "الملف فيه فراغ متصل اطول مما في اي فحص حقيقي";
        case ImportFailure::bad_size:
            return "الملف فيه حجم سالب او كسري او اكبر مما يمكن";
        case ImportFailure::sizes_overflow:
            return "احجام الملف يفوق مجموعها ما يمكن عده";
        case ImportFailure::bad_name:
            return "الملف فيه عنصر اسمه فارغ او نقطة او نقطتان او فيه فاصل مسار او بايت صفري";
        case ImportFailure::duplicate_name:
            return "الملف فيه عنصران بالاسم نفسه في مجلد واحد";
        case ImportFailure::stopped:
            return "توقفت القراءة";
    }
    // Reached for `none`, which breaks out of the switch, and for a value that matches no
    // enumerator.
    return "تعذرت قراءة الملف";
}

ImportFlow::ImportFlow(QWidget* context, Shell shell, Hooks hooks)
    : context_(context), shell_(std::move(shell)), hooks_(std::move(hooks)) {}

void ImportFlow::open() {
    // A cancelled dialog returns before anything is touched, so the status line and queue_ stay as
    // they were.
    const std::optional<QString> chosen = shell_.ui.choose_open_file(
        "فتح فحص محفوظ", QDir::homePath(), "فحص (*.json *.json.gz *.gz);;كل الملفات (*)");
    if (!chosen)
        return;
    queue_ = std::make_shared<MessageQueue<Message>>();
    hooks_.opening(true);
    shell_.busy(true);
    shell_.set_status("جاري فتح الفحص المحفوظ", Tone::busy);
    // The worker owns its copies and shares only the queue; the reading has
    // no stop of its own, so closing the window lets it go.
    const std::string file = path_bytes(*chosen);
    // The lambda captures copies and not `this`: the shared pointer keeps the queue alive for the
    // worker even after this object is gone.
    const bool started = shell_.jobs.start(JobEffect::reads, nullptr, [queue = queue_, file] {
        // Binary mode matters on Windows, where text mode would change line endings and could
        // damage gzip bytes.
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            queue->post(Refused{interchange::ImportFailure::read_failed, file});
            return;
        }
        // An exception must not leave the job without a message: polling would then find nothing
        // to end on, and the window would stay busy.
        try {
            interchange::ImportOutcome outcome = interchange::import_ncdu(in);
            if (outcome.scan)
                queue->post(Read{std::move(*outcome.scan), file});
            else
                queue->post(Refused{outcome.failure, file});
        } catch (const std::exception&) {
            // Out of memory on a file larger than any scan this machine holds.
            queue->post(Refused{interchange::ImportFailure::read_failed, file});
        }
    });
    // When no worker starts, the refusal is posted from here, so this failure ends through the
    // same handler as one met while reading.
    if (!started)
        queue_->post(Refused{interchange::ImportFailure::read_failed, file});
    poll();
}

// The local copy is compared with queue_ as polling goes on: once open() has put a new queue
// there, the two differ and this polling is no longer wanted.
void ImportFlow::poll() {
    const auto queue = queue_;
    poll_now(context_, queue, import_poll,
             Overloaded{
                 [this](Read& read) {
                     // The busy state and the opening hook are undone before loaded() runs, so the
                     // window receives the scan when it is no longer marked as opening.
                     shell_.busy(false);
                     hooks_.opening(false);
                     // The message is taken by non-const reference so that the scan, which may be
                     // large, can be moved out of it.
                     hooks_.loaded(std::move(read.scan), read.file);
                     return Polling::done;
                 },
                 [this](const Refused& refused) {
                     shell_.busy(false);
                     hooks_.opening(false);
                     shell_.set_status("تعذر فتح الفحص المحفوظ", Tone::error);
                     shell_.ui.error("خطأ", "تعذر فتح الفحص المحفوظ " + display_path(refused.file) +
                                                ":\n" + failure_text(refused.why) + ".");
                     return Polling::done;
                 },
             },
             [this, queue] { return queue == queue_; });
}

}  // namespace dustora::app

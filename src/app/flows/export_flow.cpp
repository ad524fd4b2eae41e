/*
 * Takes one save from the question to the final status line: asks for a file name, has a worker
 * walk the root again and write it, then reports how that ended. save() does the asking and starts
 * the job; the worker answers through queue_ with a Saved or a Failed, which poll() turns into
 * status text. The saving hook and the busy state are switched on before the job starts and off
 * again by whichever message arrives.
 */
#include "app/flows/export_flow.h"

#include <QDir>
#include <QRegularExpression>
#include <fstream>

#include "app/kit/view_kit.h"
#include "app/shell/poll.h"
#include "core/paths.h"
#include "fileinfo/size_text.h"
#include "interchange/output_bytes.h"
#include "scan/scan_engine.h"

namespace dustora::app {

namespace {

constexpr std::chrono::milliseconds export_poll{100};

QString count_text(std::uint64_t count) {
    return QString::fromStdString(fileinfo::with_commas(count));
}

}  // namespace

ExportFlow::ExportFlow(QWidget* context, Shell shell, Hooks hooks)
    : context_(context), shell_(std::move(shell)), hooks_(std::move(hooks)) {}

// The early returns all come before saving(true) and busy(true), so a cancelled dialog or a
// refused format leaves nothing to undo. Past that point a message has to reach poll(), which
// alone switches both off.
void ExportFlow::save(interchange::ExportFormat format) {
    const std::optional<std::string> root = hooks_.root();
    if (!root) {
        shell_.ui.warning("تنبيه", "افحص قرصا او مجلدا اولا، ثم احفظ فحصه.");
        return;
    }
    const bool sheet = format == interchange::ExportFormat::csv;
    QString name = QString::fromStdString(paths::display_name(paths::native_style, *root));
    // A drive root's name holds separators that no file name may.
    name.replace(QRegularExpression(R"([:\\/])"), QString());
    if (name.isEmpty())
        name = "scan";
    const std::optional<QString> chosen =
        shell_.ui.choose_save_file(sheet ? "حفظ كجدول" : "حفظ الفحص",
                                   QDir::homePath() + "/" + name + (sheet ? ".csv" : ".json"),
                                   sheet ? "جدول (*.csv)" : "فحص (*.json *.json.gz)");
    if (!chosen)
        return;
    const std::string file = path_bytes(*chosen);
    // Only the chosen name decides on compression, and only for a scan: a sheet is written plain
    // even under a name ending in .gz.
    const bool gzip = !sheet && interchange::names_gzip(file);
    if (gzip && !interchange::gzip_available()) {
        shell_.ui.warning("تنبيه", "هذه النسخة لا تكتب ملفات gz؛ احفظه باسم ينتهي بـ .json.");
        return;
    }
    queue_ = std::make_shared<MessageQueue<Message>>();
    hooks_.saving(true);
    shell_.busy(true);
    shell_.set_status("جاري حفظ الفحص", Tone::busy);
    // The worker owns its copies and shares only the queue and the flag;
    // stopped, it writes no more and the save is told as failed.
    auto stop = std::make_shared<StopFlag>(false);
    const bool started = shell_.jobs.start(
        JobEffect::reads, stop, [queue = queue_, root = *root, file, format, gzip, stop] {
            // Binary, as text mode on Windows would turn each line feed byte into two and spoil
            // gzip data.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            try {
                if (out) {
                    const interchange::ExportOutcome outcome = interchange::export_tree(
                        root, format, out, gzip, scan::DEFAULT_READERS, stop);
                    if (outcome.written) {
                        queue->post(Saved{file, outcome.count.files, outcome.count.folders});
                        return;
                    }
                }
            } catch (const std::exception&) {
            }
            // Reached when the file did not open, the export was not written or an exception was
            // thrown; success returned above, so one message is posted either way.
            queue->post(Failed{file});
        });
    // No worker will answer, so the failure is posted here and takes the same way through poll()
    // as one from the worker.
    if (!started)
        queue_->post(Failed{file});
    poll();
}

void ExportFlow::poll() {
    // The poll keeps its own share of the queue, so a later save's queue cannot have the same
    // address, and the comparison at the end holds only while this save is the newest.
    const auto queue = queue_;
    poll_now(context_, queue, export_poll,
             Overloaded{
                 [this](const Saved& saved) {
                     shell_.busy(false);
                     hooks_.saving(false);
                     shell_.set_status("تم حفظ الفحص في " + display_path(saved.file) + ": " +
                                           count_text(saved.files) + " ملف و" +
                                           count_text(saved.folders) + " مجلد",
                                       Tone::ok);
                     return Polling::done;
                 },
                 [this](const Failed& failed) {
                     shell_.busy(false);
                     hooks_.saving(false);
                     shell_.set_status("تعذر حفظ الفحص", Tone::error);
                     shell_.ui.error("خطأ", "تعذرت كتابة الملف " + display_path(failed.file) +
                                                "، فلم يحفظ الفحص.");
                     return Polling::done;
                 },
             },
             [this, queue] { return queue == queue_; });
}

}  // namespace dustora::app

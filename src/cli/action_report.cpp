/*
 * Gathers what became of the items an action verb handled and prints it as one JSON object. An
 * item goes through the cleaner's gate in act_into, whose outcome record sorts into one of three
 * lists of a report owned by the caller. The writer and the exit status both read that report, so
 * they belong after the last item is recorded.
 */
#include "cli/action_report.h"

#include "cli/json_writer.h"

namespace dustora::cli {

namespace {

void write_failures(const std::vector<cleaner::ItemFailure>& items, std::ostream& out) {
    out << "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out << (i ? ", " : "") << "{\"path\": " << json_string(items[i].path)
            << ", \"reason\": " << json_string(items[i].reason) << "}";
    }
    out << "]";
}

}  // namespace

void act_into(ActionReport& report, const std::string& path, cleaner::ItemAction action,
              bool allow_system, const Environment& env, const cleaner::ItemRules& rules) {
    record(report, path, cleaner::act_on_item(path, action, allow_system, env, rules));
}

void record(ActionReport& report, const std::string& path, const cleaner::ActionOutcome& outcome) {
    switch (outcome.status) {
        case cleaner::ActionStatus::done:
            report.done.push_back(path);
            // Bytes count only for an item that was done; a refused or failed one leaves the total
            // as it was.
            report.freed += outcome.freed;
            break;
        case cleaner::ActionStatus::refused:
            report.refused.push_back({path, outcome.reason});
            break;
        case cleaner::ActionStatus::failed:
            report.failed.push_back({path, outcome.reason});
            break;
    }
}

void write_report(const ActionReport& report, std::ostream& out) {
    out << "{\"done\": [";
    for (std::size_t i = 0; i < report.done.size(); ++i)
        out << (i ? ", " : "") << json_string(report.done[i]);
    out << "], \"refused\": ";
    write_failures(report.refused, out);
    out << ", \"failed\": ";
    write_failures(report.failed, out);
    out << ", \"freed\": " << report.freed;
    // Left out when unset, so a reader can tell "not counted" from a count of 0.
    if (report.remaining)
        out << ", \"remaining\": " << *report.remaining;
    out << "}";
}

// One refused or failed item is enough for 3, however many were done; a report with no items at
// all gives 0.
int status_of(const ActionReport& report) {
    return report.refused.empty() && report.failed.empty() ? all_done : some_left;
}

}  // namespace dustora::cli

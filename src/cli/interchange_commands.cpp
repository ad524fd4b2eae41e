/*
 * Writes a folder's tree out as a csv or ncdu export, and reads an ncdu export back in as if it
 * were a scan. Either side may be a file or, when named "-", a standard stream, which is switched
 * to binary before any bytes pass. An import is printed like an ordinary scan and can then be kept
 * in the history under the root the export names.
 */
#include "cli/interchange_commands.h"

#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <iostream>

#include "cli/history_commands.h"
#include "cli/json_writer.h"
#include "cli/scan_command.h"
#include "interchange/ncdu_import.h"
#include "interchange/output_bytes.h"
#include "platform/files.h"
#include "platform/system.h"

namespace dustora::cli {

int export_command(const std::string& target, interchange::ExportFormat format,
                   const std::string& file, unsigned readers, std::ostream& out,
                   std::ostream& err) {
    if (!platform::is_directory(target)) {
        err << "dustora-cli: not a folder: " << target << "\n";
        return 1;
    }
    const bool to_stdout = file == "-";
    // The file's name alone asks for compression, so an export to standard output is never
    // gzipped.
    const bool gzip = !to_stdout && interchange::names_gzip(file);
    // Checked before the file is opened, because opening truncates it and a refusal here should
    // leave an existing file as it was.
    if (gzip && !interchange::gzip_available()) {
        err << "dustora-cli: this build cannot write gzip; name the file without .gz\n";
        return 1;
    }
    std::ofstream stream;
    // Text mode on Windows would turn each line feed into two bytes and so alter the export.
    if (to_stdout)
        platform::binary_standard_streams();
    if (!to_stdout) {
        stream.open(file, std::ios::binary | std::ios::trunc);
        if (!stream) {
            err << "dustora-cli: cannot write " << file << "\n";
            return 1;
        }
    }
    std::ostream& sink = to_stdout ? out : stream;
    interchange::ExportOutcome outcome;
    try {
        outcome = interchange::export_tree(target, format, sink, gzip, readers,
                                           std::make_shared<StopFlag>(false));
    } catch (const std::exception& e) {
        err << "dustora-cli: export failed: " << e.what() << "\n";
        return 1;
    }
    if (!outcome.written) {
        err << "dustora-cli: export failed: " << (to_stdout ? "standard output" : file)
            << " could not be written whole\n";
        return 1;
    }
    // The summary goes to standard output, so it is written only when the export itself did not go
    // there; otherwise it would end up inside the exported data.
    if (!to_stdout) {
        out << "{\"export\": " << json_string(file) << ", \"format\": "
            << (format == interchange::ExportFormat::csv ? "\"csv\"" : "\"ncdu\"")
            << ", \"folders\": " << outcome.count.folders << ", \"files\": " << outcome.count.files
            << "}\n";
    }
    return 0;
}

int import_command(const std::string& file, bool detail, bool save, std::ostream& out,
                   std::ostream& err) {
    std::ifstream stream;
    if (file == "-")
        platform::binary_standard_streams();
    if (file != "-") {
        stream.open(file, std::ios::binary);
        if (!stream) {
            err << "dustora-cli: cannot open " << file << "\n";
            return 1;
        }
    }
    const interchange::ImportOutcome outcome =
        interchange::import_ncdu(file == "-" ? std::cin : stream);
    if (!outcome.scan) {
        err << "dustora-cli: cannot import " << file << ": "
            << interchange::failure_sentence(outcome.failure) << " (at byte " << outcome.at_byte
            << ")\n";
        return 1;
    }
    const interchange::ImportedScan& imported = *outcome.scan;
    write_result(imported.root, imported.result, detail, out);
    out.flush();
    // Output that could not be written ends the command here, before anything is saved to the
    // history.
    if (!out.good())
        return 1;
    if (!save)
        return 0;
    // The export's own time is used when it has one, else the present. It serves as both start and
    // finish, since the import carries a single moment.
    const std::int64_t when =
        imported.timestamp.value_or(static_cast<std::int64_t>(std::time(nullptr)));
    // The file is named as it is found again from anywhere.
    return keep_in_history(imported.root, imported.result, when, when,
                           file == "-" ? file : history_root(file), err);
}

}  // namespace dustora::cli

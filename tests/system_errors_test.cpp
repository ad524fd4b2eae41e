/*
 * Checks how system failures turn into Arabic sentences, from a raw platform code or from an
 * exception. A table pairs the POSIX and Windows codes of the same failure, and the platform built
 * for decides which one is looked up. The code goes through failure_kind and failure_sentence in
 * two steps, and system_error_text must give the same text in one. Fixed sentences and a sweep
 * over many codes guard the wording itself.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <system_error>

#include "core/paths.h"
#include "platform/system_errors.h"

using dustora::platform::failure_kind;
using dustora::platform::failure_sentence;
using dustora::platform::system_error_text;
using dustora::platform::SystemFailure;

namespace {

// Looks for ASCII letters byte by byte. The bytes of an Arabic letter in UTF-8 lie outside the
// ASCII range, whether char is signed or not, so they never match.
bool has_latin_letter(const std::string& text) {
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    }
    return false;
}

constexpr bool posix = dustora::paths::native_style == dustora::paths::Style::posix;

}  // namespace

TEST(SystemErrors, TheSameFailureReadsTheSameOnBothPlatforms) {
    struct Row {
        std::errc posix;
        unsigned long windows;  // the code of GetLastError
        SystemFailure kind;
    };
    const Row rows[] = {
        {std::errc::permission_denied, 5, SystemFailure::denied},
        {std::errc::no_such_file_or_directory, 2, SystemFailure::not_found},
        {std::errc::no_such_file_or_directory, 3, SystemFailure::not_found},
        {std::errc::device_or_resource_busy, 32, SystemFailure::in_use},
        {std::errc::read_only_file_system, 19, SystemFailure::read_only},
        {std::errc::no_space_on_device, 112, SystemFailure::disk_full},
        {std::errc::directory_not_empty, 145, SystemFailure::not_empty},
        {std::errc::file_exists, 183, SystemFailure::exists},
        {std::errc::filename_too_long, 206, SystemFailure::name_too_long},
        {std::errc::too_many_symbolic_link_levels, 1921, SystemFailure::link_not_followed},
        {std::errc::not_a_directory, 267, SystemFailure::not_a_folder},
        {std::errc::io_error, 23, SystemFailure::device_error},
        {std::errc::not_enough_memory, 8, SystemFailure::no_memory},
        {std::errc::too_many_files_open, 4, SystemFailure::too_many_open},
        {std::errc::cross_device_link, 17, SystemFailure::other_device},
        {std::errc::invalid_argument, 87, SystemFailure::invalid},
        {std::errc::not_supported, 50, SystemFailure::not_supported},
    };
    for (const Row& row : rows) {
        // The value of an errc is the errno number, so a full disk is looked up as ENOSPC on POSIX
        // and as 112 on Windows.
        const long code = posix ? static_cast<long>(row.posix) : static_cast<long>(row.windows);
        EXPECT_EQ(failure_kind(code), row.kind) << code;
        EXPECT_EQ(system_error_text(code), failure_sentence(row.kind, code)) << code;
    }
    // The text check above compares two functions with each other and would pass if both changed,
    // so one sentence is pinned word for word.
    const long denied = posix ? static_cast<long>(std::errc::permission_denied) : 5;
    EXPECT_EQ(system_error_text(denied), "لا تملك صلاحية الوصول الى هذا العنصر");
}

TEST(SystemErrors, EveryCodeReadsAsAnArabicSentence) {
    // Unassigned codes and 0 need a sentence too. The range runs past 1921, the highest Windows
    // code in the table above.
    for (long code = 0; code < 2000; ++code) {
        const std::string text = system_error_text(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_FALSE(has_latin_letter(text)) << code << ": " << text;
    }
    EXPECT_EQ(failure_sentence(SystemFailure::other, 4321), "تعذر ذلك لسبب من النظام (رمز 4321)");
}

TEST(SystemErrors, AWorkersExceptionReadsAsTheFailureItStandsFor) {
    EXPECT_EQ(dustora::platform::exception_text(std::bad_alloc()), "الذاكرة غير كافية");
    // A system_error is read by its code, not by the library's own what() text.
    EXPECT_EQ(dustora::platform::exception_text(std::system_error(
                  std::make_error_code(std::errc::resource_unavailable_try_again))),
              "النظام مشغول، حاول مرة اخرى");
    EXPECT_EQ(dustora::platform::exception_text(
                  std::system_error(std::make_error_code(std::errc::permission_denied))),
              "لا تملك صلاحية الوصول الى هذا العنصر");
    // A runtime_error carries no code, so its text comes through unchanged.
    EXPECT_EQ(dustora::platform::exception_text(std::runtime_error("نص العطل")), "نص العطل");
}

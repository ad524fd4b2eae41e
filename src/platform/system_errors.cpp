/*
 * Turns platform error codes and exceptions into the Arabic sentences the user reads. The work has
 * two steps: an error is first sorted into a SystemFailure kind, then failure_sentence words that
 * kind. system_error_text starts from a raw platform code, exception_text from a caught exception,
 * and both end in the same wording.
 */
#include "platform/system_errors.h"

#include <array>
#include <new>
#include <stdexcept>
#include <utility>

namespace dustora::platform {

// Goes down the table and takes the first match. A condition with no row, success included, gives
// SystemFailure::other.
SystemFailure condition_kind(const std::error_condition& condition) {
    using enum std::errc;
    // The count must equal the number of rows: a row too many does not compile, and a count too
    // high leaves zero-filled pairs that would match a condition of value 0. Two names may share
    // one number, as not_supported and operation_not_supported do on Linux; a table allows that
    // where switch labels would not.
    static constexpr std::array<std::pair<std::errc, SystemFailure>, 28> kinds{{
        {permission_denied, SystemFailure::denied},
        {operation_not_permitted, SystemFailure::denied},
        {no_such_file_or_directory, SystemFailure::not_found},
        {no_such_device_or_address, SystemFailure::not_found},
        {no_such_device, SystemFailure::not_found},
        {device_or_resource_busy, SystemFailure::in_use},
        {text_file_busy, SystemFailure::in_use},
        {read_only_file_system, SystemFailure::read_only},
        {no_space_on_device, SystemFailure::disk_full},
        {directory_not_empty, SystemFailure::not_empty},
        {file_exists, SystemFailure::exists},
        {filename_too_long, SystemFailure::name_too_long},
        {too_many_symbolic_link_levels, SystemFailure::link_not_followed},
        {not_a_directory, SystemFailure::not_a_folder},
        {is_a_directory, SystemFailure::is_a_folder},
        {io_error, SystemFailure::device_error},
        {not_enough_memory, SystemFailure::no_memory},
        {too_many_files_open, SystemFailure::too_many_open},
        {too_many_files_open_in_system, SystemFailure::too_many_open},
        {cross_device_link, SystemFailure::other_device},
        {resource_unavailable_try_again, SystemFailure::try_again},
        {interrupted, SystemFailure::try_again},
        {invalid_argument, SystemFailure::invalid},
        {illegal_byte_sequence, SystemFailure::invalid},
        {not_supported, SystemFailure::not_supported},
        {operation_not_supported, SystemFailure::not_supported},
        {function_not_supported, SystemFailure::not_supported},
        {no_lock_available, SystemFailure::in_use},
    }};
    for (const auto& [errc, kind] : kinds) {
        // The errc becomes a condition of the generic category, so category and value must both
        // match. An equal number from another category does not count.
        if (condition == errc)
            return kind;
    }
    return SystemFailure::other;
}

// The code appears only in the general sentence at the end; for a kind with its own wording it is
// ignored.
std::string failure_sentence(SystemFailure failure, long code) {
    switch (failure) {
        case SystemFailure::denied:
            return "لا تملك صلاحية الوصول الى هذا العنصر";
        case SystemFailure::not_found:
            return "العنصر غير موجود، ربما نقل او حذف";
        case SystemFailure::in_use:
            return "العنصر مستخدم حاليا في برنامج اخر";
        case SystemFailure::read_only:
            return "القرص للقراءة فقط";
        case SystemFailure::disk_full:
            return "القرص ممتلئ";
        case SystemFailure::not_empty:
            return "المجلد ليس فارغا";
        case SystemFailure::exists:
            return "يوجد عنصر بهذا الاسم";
        case SystemFailure::name_too_long:
            return "الاسم او المسار اطول مما يقبله النظام";
        case SystemFailure::link_not_followed:
            return "العنصر او مجلد فوقه رابط، والروابط لا تتبع";
        case SystemFailure::not_a_folder:
            return "جزء من المسار ليس مجلدا";
        case SystemFailure::is_a_folder:
            return "العنصر مجلد وليس ملفا";
        case SystemFailure::device_error:
            return "تعذرت القراءة او الكتابة على القرص، خطأ في الجهاز";
        case SystemFailure::no_memory:
            return "الذاكرة غير كافية";
        case SystemFailure::too_many_open:
            return "ملفات كثيرة مفتوحة في وقت واحد";
        case SystemFailure::other_device:
            return "العنصر على قرص اخر";
        case SystemFailure::try_again:
            return "النظام مشغول، حاول مرة اخرى";
        case SystemFailure::invalid:
            return "لم يقبل النظام هذا الاسم او الطلب";
        case SystemFailure::not_supported:
            return "نظام الملفات لا يدعم هذه العملية";
        // Leaves the switch for the general sentence, the one that shows the number, since no
        // cause can be named.
        case SystemFailure::other:
            break;
    }
    return "تعذر ذلك لسبب من النظام (رمز " + std::to_string(code) + ")";
}

std::string system_error_text(long code) {
    return failure_sentence(failure_kind(code), code);
}

std::string exception_text(const std::exception& failure) {
    // Tested first because neither type carries a system code. length_error is what a string or
    // container throws when asked to grow past its limit. The 0 is never shown, as no_memory has
    // its own sentence.
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
        dynamic_cast<const std::length_error*>(&failure) != nullptr)
        return failure_sentence(SystemFailure::no_memory, 0);
    // The cast also accepts derived types, such as std::filesystem::filesystem_error.
    if (const auto* system = dynamic_cast<const std::system_error*>(&failure)) {
        const std::error_code code = system->code();
        // Maps a platform number to its portable condition: on Linux, 2 (ENOENT) becomes
        // no_such_file_or_directory and so not_found.
        const SystemFailure kind = condition_kind(code.default_error_condition());
        // A code of the platform's own that C++ names no condition for.
        if (kind == SystemFailure::other && code.category() == std::system_category())
            return system_error_text(code.value());
        return failure_sentence(kind, code.value());
    }
    // Any other exception keeps its own text, untranslated, copied into the returned string so
    // that it outlives the exception.
    return failure.what();
}

}  // namespace dustora::platform

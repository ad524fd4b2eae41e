#pragma once

#include <cstdint>
#include <string>

namespace dustora {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, int m, int d);

// A time in seconds since 1970 as ISO 8601 in UTC, "2026-01-31T23:59:59Z";
// computed, so no time-zone state of the C library is touched.
std::string iso_utc(std::int64_t seconds);

}  // namespace dustora

/*
 * Names the colours as compile-time constants that other code puts into style sheet texts or turns
 * into QColor. Being inline, each has one definition however many sources include it, so a value
 * changed here reaches every user once rebuilt.
 */
#pragma once

// The palette every view takes its colours from, as #RRGGBB texts that serve
// both style sheets and QColor.
namespace dustora::app::palette {

inline constexpr const char* navy = "#0F2A4A";
inline constexpr const char* navy_sub = "#B6C6DB";
inline constexpr const char* bg = "#F2F5FA";
inline constexpr const char* card = "#FFFFFF";
inline constexpr const char* line = "#DCE3ED";
inline constexpr const char* stripe = "#F7F9FC";
inline constexpr const char* head = "#EAF0F7";
inline constexpr const char* text = "#1B2430";
inline constexpr const char* muted = "#5E6B7B";
inline constexpr const char* blue = "#1A5FC8";
inline constexpr const char* blue_h = "#154EA6";
inline constexpr const char* blue_t = "#E4EEFB";
inline constexpr const char* green = "#15803D";
inline constexpr const char* green_h = "#116A32";
inline constexpr const char* green_t = "#E1F3E8";
inline constexpr const char* amber = "#B45309";
inline constexpr const char* amber_t = "#FDF0D9";
inline constexpr const char* red = "#C62828";
inline constexpr const char* red_h = "#A32020";
inline constexpr const char* red_t = "#FBE4E2";
// Btn also uses this as the background of a disabled button of every kind, with the disabled
// colour below as its text.
inline constexpr const char* gray = "#E4E9F0";
inline constexpr const char* gray_h = "#D3DAE4";
inline constexpr const char* disabled = "#9AA5B3";

// Equal to card but separate: Btn draws text and its inner focus ring with it.
inline constexpr const char* white = "#FFFFFF";

}  // namespace dustora::app::palette

#pragma once

#include <QString>

namespace dustora::app {

inline constexpr const char* APP_NAME = "Dustora";

// The path of an asset file in the "assets" folder beside the program.
QString resource(const QString& name);

}  // namespace dustora::app

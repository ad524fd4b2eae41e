#pragma once

#include <map>
#include <string>

namespace dustora::fileinfo {

// "CompanyName", "ProductName", "FileDescription" and "FileVersion" from the
// version resource of an executable or library, in its first translation;
// a name is present only when its value is not empty. Empty on any failure.
std::map<std::string, std::string> get_publisher_info(const std::string& path);

}  // namespace dustora::fileinfo

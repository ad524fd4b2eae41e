#pragma once

#include <QString>
#include <functional>

namespace dustora::app {

// A file name shortened until `fits` takes it, so that names alike still
// differ: its extension stays whole and its stem loses its middle ("أغنية
// الصباح 07.mp3" as "أغني…ح 07.mp3"), cut only between whole characters as
// a reader sees them; the end of the stem keeps as much as its start, or
// one more. Too narrow for that, the stem alone so shortened; too narrow
// for one character and the ellipsis, nothing.
QString elided_name(const QString& name, const std::function<bool(const QString&)>& fits);

}  // namespace dustora::app

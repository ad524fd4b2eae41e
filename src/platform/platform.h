#pragma once

// The one seam between the program and the operating system, by topic. Paths
// are UTF-8 texts (any bytes on POSIX) and pass through unchanged. A file
// that needs one topic includes that topic's header.
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/opened_folder.h"
#include "platform/recycle_bin.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/version_resource.h"

#include "platform/volume_facts.h"

namespace dustora::platform {

// The drive's figures and whether the folder is a drive's root ("C:\").
// The system files, shadow copies and the component store are told by the
// root listing and by the system's own reports, read above this seam.
VolumeFacts volume_facts(const std::string& root) {
    VolumeFacts facts;
    facts.volume_root = root.size() == 3 && root[1] == ':' && (root[2] == '\\' || root[2] == '/');
    if (facts.volume_root)
        facts.usage = volume_usage(root);
    return facts;
}

}  // namespace dustora::platform

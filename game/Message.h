// The large fading message over the glass ("Level 2", "Warning...", ...) and its bonus line.
#pragma once

#include <cstdint>
#include <string>

namespace vz {

// Posts a message: it appears at opacity 150, brightens to 255, then fades out.
void PostMessage(const std::string& text, float offsetX, std::int32_t size, std::int32_t bonus);

}  // namespace vz

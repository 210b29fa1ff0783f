// The pause banner names the key the player pauses with. Its picture ships with the plate and the
// headline only; the hint below ("PRESS [P] TO PLAY ON") is lettered on it when the game-screen
// pictures are loaded, in the game's own font, with the first key bound to Pause on the key cap.
#pragma once

#include <string>

#include "platform/Picture.h"
#include "platform/RenderDevice.h"

namespace vz {

// The picture where the banner's pause picture lies, without its hint.
inline constexpr const char* kPauseBannerFile = "textures/pause.bmp";

// `plate` with the hint lettered across its lower part, the words and the key's name drawn with
// the glyphs of the font bitmap `font` (data/fonts/font1.bmp as loaded). The key cap grows with
// the name; characters the font lacks are left out.
TPicture LetterPauseHint(const TPicture& plate, const TPicture& font, const std::string& key);

// Makes the pause banner's texture for `key` on the current device from kPauseBannerFile and font
// 1. Raises InOutError naming the file when one cannot be read; a texture the device refuses
// leaves *texture empty.
void LoadPauseBanner(const std::string& key, TTextureRef* texture);

}  // namespace vz

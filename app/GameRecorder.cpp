#include "app/GameRecorder.h"

#include "game/GameStart.h"
#include "game/GameState.h"

namespace vz {

void TGameRecorder::Begin(long frame, const TKeyState& keys, const std::string& keyBindings) {
  demo_ = TGameDemo{};
  demo_.Start = CaptureGameStart();
  demo_.Keys = keyBindings;
  for (int code = 0; code < static_cast<int>(keys.size()); ++code) {
    const std::uint8_t key = keys[static_cast<std::size_t>(code)];
    // A key both hold is the keyboard's: the controller's hold alone is what its own key names.
    if (DownByKeyboard(key)) demo_.Held.push_back({code, false});
    if (DownByPad(key)) demo_.Held.push_back({code, true});
  }
  body_.clear();
  // Demos of long games run to some hundreds of kilobytes: reserving once spares the frames the
  // copies a growing text makes.
  body_.reserve(std::size_t{1} << 16);
  first_ = frame + 1;
  recording_ = true;
}

void TGameRecorder::End(long frame) {
  if (!recording_) return;
  const TGameState& g = GameState;
  demo_.EndFrame = frame - first_;
  demo_.Score = g.Score;
  demo_.Lines = g.Lines;
  demo_.Glass = GlassRows();
  recording_ = false;
}

void TGameRecorder::Drop() {
  recording_ = false;
  demo_ = TGameDemo{};
  body_.clear();
}

std::string TGameRecorder::Text() const { return GameDemoHeader(demo_, firstStep_) + body_; }

}  // namespace vz

#include "platform/TouchControls.h"

#include <emscripten.h>

namespace vz {

namespace {

// The page's touch controls (touch.js) listen through Module hooks; a page without them loses
// nothing.
// clang-format off
EM_JS(void, TellPageTheScreen, (int kind, int item, int items, std::uint32_t clockMs), {
  if (Module['onTouchScreen']) Module['onTouchScreen'](kind, item, items, clockMs >>> 0);
});
EM_JS(void, TellPageTheKeys, (const char* keyLines), {
  if (Module['onTouchKeys']) Module['onTouchKeys'](UTF8ToString(keyLines));
});
// clang-format on

}  // namespace

void ShowTouchScreen(const TTouchScreen& screen, std::uint32_t clockMs) {
  TellPageTheScreen(screen.Kind, screen.Item, screen.Items, clockMs);
}

void SetTouchKeys(const std::string& keyLines) { TellPageTheKeys(keyLines.c_str()); }

}  // namespace vz

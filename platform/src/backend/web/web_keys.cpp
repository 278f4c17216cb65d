// web_keys.cpp - the page's keyboard, focus and visibility as the back-end's events and foreground state.
#include <emscripten/html5.h>

#include "backend/sdl/key_map.h"
#include "key_codes.h"
#include "web_internal.h"
#include "web_script.h"

namespace backend {

EM_BOOL WebBackend::Impl::OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  auto* m = static_cast<Impl*>(user);
  int vk = VirtualKeyFromScancode(UsbUsageFromKeyCode(e->code));
  if (vk == 0) return EM_FALSE;
  Event out;
  out.type = type == EMSCRIPTEN_EVENT_KEYDOWN ? EventType::KEY_DOWN : EventType::KEY_UP;
  out.vk = vk;
  out.alt = e->altKey != 0;
  out.repeat = out.type == EventType::KEY_DOWN && e->repeat != 0;
  m->Push(out);
  // The game's keys are the game's (F1 shows its controller page, not the
  // browser's help); the browser keeps its shortcuts with Ctrl or the system
  // key, reload (F5), full screen (F11) and the developer tools (F12).
  constexpr int VK_F5 = 0x74, VK_F11 = 0x7A, VK_F12 = 0x7B;
  bool browserKey = e->ctrlKey || e->metaKey || vk == VK_F5 || vk == VK_F11 || vk == VK_F12;
  return browserKey ? EM_FALSE : EM_TRUE;
}

EM_BOOL WebBackend::Impl::OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
  static_cast<Impl*>(user)->focused = type == EMSCRIPTEN_EVENT_FOCUS;
  return EM_FALSE;
}

EM_BOOL WebBackend::Impl::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  static_cast<Impl*>(user)->visible = !e->hidden;
  return EM_FALSE;
}

void WebBackend::Impl::Push(const Event& e) {
  events.push_back(e);
  if (e.type == EventType::KEY_DOWN || e.type == EventType::CLOSE_REQUEST) script::Wake();
}

void WebBackend::Impl::ListenToKeys() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Impl::OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Impl::OnKey);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Impl::OnFocus);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Impl::OnFocus);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, Impl::OnVisibility);
  EmscriptenVisibilityChangeEvent visibility{};
  visible = emscripten_get_visibility_status(&visibility) != EMSCRIPTEN_RESULT_SUCCESS || !visibility.hidden;
  focused = script::HasFocus();
}

}  // namespace backend

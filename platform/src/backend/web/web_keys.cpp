// web_keys.cpp - the page's keyboard, focus and visibility as the back-end's events and foreground state.
#include <emscripten/html5.h>

#include "backend/common/key_table.h"
#include "backend/common/wait.h"
#include "key_codes.h"
#include "web_internal.h"
#include "web_script.h"

namespace backend {

// Queues one key; false when the browser keeps it too: the game's keys are
// the game's (F1 shows its controller page, not the browser's help), the
// browser keeps its shortcuts with Ctrl or the system key, reload (F5),
// full screen (F11) and the developer tools (F12).
bool WebBackend::Impl::Key(const char* code, bool down, bool alt, bool ctrl, bool meta, bool repeat) {
  int vk = VirtualKeyFromUsbUsage(UsbUsageFromKeyCode(code));
  if (vk == 0) return false;
  Event out;
  out.type = down ? EventType::KEY_DOWN : EventType::KEY_UP;
  out.vk = vk;
  out.alt = alt;
  out.repeat = down && repeat;
  Push(out);
  constexpr int VK_F5 = 0x74, VK_F11 = 0x7A, VK_F12 = 0x7B;
  return !(ctrl || meta || vk == VK_F5 || vk == VK_F11 || vk == VK_F12);
}

EM_BOOL WebBackend::Impl::OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  bool ours = static_cast<Impl*>(user)->Key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->altKey != 0,
                                            e->ctrlKey != 0, e->metaKey != 0, e->repeat != 0);
  return ours ? EM_TRUE : EM_FALSE;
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
  if (EndsWait(e)) script::Wake();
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
  // The page kept the keys that came before: the one that started the game
  // is the game's first.
  for (script::EarlyKey key; script::TakeEarlyKey(&key);)
    Key(key.code, key.down, key.alt, key.ctrl, key.meta, key.repeat);
}

}  // namespace backend

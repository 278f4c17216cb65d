// device_list.cpp - drawing the attached controllers, the one in use marked, and what the force-feedback test played.
#include "device_list.h"

#include <cstdio>
#include <cstring>

#include "controller.h"
#include "force_test.h"
#include "pad_list.h"

namespace {

// Shows the attached controllers, two rows each, with a title row above and the force-feedback
// test's state below. The fill clears a band and the text is then written over it; both ask
// DeviceListShown first, so they appear or stay away together. What is shown comes from padList,
// controllerInput and forceTest, which are only read here. The row texts are built by functions
// that fill a caller's buffer, so they can be had without drawing.
char text[256];

void Write(HDC dc, int y) { TextOutA(dc, 5, y, text, lstrlenA(text)); }

// The first listed place shown: the group of DEVICE_LIST_SHOWN holding the one in use.
int FirstShown() {
  int inUse = PadInUse(padList, controllerInput);
  // The integer division rounds down to the start of a group: with three shown, place 4 gives 4 /
  // 3 * 3 = 3, so places 3 to 5 appear. With none in use the list starts at 0.
  return inUse < 0 ? 0 : inUse / DEVICE_LIST_SHOWN * DEVICE_LIST_SHOWN;
}

const char* MoveText(int move) {
  switch (move) {
    case MOVE_NONE_ATTACHED:
      return "F2: no controller attached";
    case MOVE_ONLY_ONE:
      return "F2: this is the only controller";
    case MOVE_FAILED:
      return "F2: the next controller could not be opened";
    default:
      return "";
  }
}

}  // namespace

bool DeviceListShown() {
  // A move or a test run is enough without any listed controller, so that F2's "no controller
  // attached" and F3's result can still be seen.
  return (padList.taken && padList.count > 0) || padList.lastMove >= 0 || forceTest.runs > 0;
}

void DeviceEntryText(int place, int row, char* out, size_t size) {
  // A place outside the list gives an empty string; with size 0 not even the terminator is
  // written.
  if (place < 0 || place >= padList.count) {
    if (size) out[0] = '\0';
    return;
  }
  const PadEntry& e = padList.entries[place];
  bool inUse = place == PadInUse(padList, controllerInput);
  if (row == 0) {
    char ids[32];
    if (e.vidPidKnown)
      std::snprintf(ids, sizeof(ids), "VID %04X  PID %04X", e.vendorId, e.productId);
    else
      std::snprintf(ids, sizeof(ids), "VID/PID unknown");
    // Places count from 0 but are shown from 1. The precision in %.40s keeps long names from
    // crowding out the IDs.
    std::snprintf(out, size, "%s %d. %.40s  (instance: %.40s)   %s", inUse ? ">" : " ", place + 1,
                  e.instance.tszProductName, e.instance.tszInstanceName, ids);
    return;
  }
  const GUID& g = e.instance.guidInstance;
  char guid[48];
  std::snprintf(guid, sizeof(guid), "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  if (e.capsKnown)
    std::snprintf(out, size, "      %s   %lu axes  %lu buttons  %lu POV%s   force feedback: %s", guid,
                  static_cast<unsigned long>(e.caps.dwAxes), static_cast<unsigned long>(e.caps.dwButtons),
                  static_cast<unsigned long>(e.caps.dwPOVs), e.caps.dwPOVs == 1 ? "" : "s",
                  (e.caps.dwFlags & DIDC_FORCEFEEDBACK) ? "yes" : "no");
  else
    std::snprintf(out, size, "      %s   capabilities unknown", guid);
}

void ForceLineText(char* out, size_t size) {
  const ForceTest& t = forceTest;
  const char* also = "";
#ifdef _WIN32
  // DirectInput on Windows reaches only some pads' motors.
  int inUse = PadInUse(padList, controllerInput);
  // Lack of force feedback is known in two ways: the test stopped with "unsupported", or the
  // capabilities of the controller in use were read and lack the flag. Unknown capabilities alone
  // do not add the hint.
  bool noForce = (t.step == FORCE_STOPPED && t.answer == DIERR_UNSUPPORTED) ||
                 (inUse >= 0 && padList.entries[inUse].capsKnown &&
                  !(padList.entries[inUse].caps.dwFlags & DIDC_FORCEFEEDBACK));
  if (noForce) also = "  (some pads vibrate only through another Windows interface)";
#endif
  // The hint is added only before the first test and after a stopped one. Steps other than idle,
  // stopped and done show their own text with the latest answer.
  switch (t.step) {
    case FORCE_IDLE:
      std::snprintf(out, size, "F3 force-feedback test: not played yet%s", also);
      break;
    case FORCE_STOPPED:
      std::snprintf(out, size, "F3 force-feedback test: %s: %s%s", ForceStepText(t.failedStep),
                    ForceAnswerText(t.answer), also);
      break;
    case FORCE_DONE:
      std::snprintf(out, size, "F3 force-feedback test: %s", ForceStepText(t.step));
      break;
    default:
      std::snprintf(out, size, "F3 force-feedback test: %s: %s", ForceStepText(t.step), ForceAnswerText(t.answer));
      break;
  }
}

void DrawDeviceListFills(IDirectDrawSurface7* surface) {
  if (!DeviceListShown()) return;
  RECT r = {0, DEVICE_LIST_TOP, 640, DEVICE_LIST_BOTTOM};
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = DEVICE_LIST_COLOUR;
  surface->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

void DrawDeviceListText(HDC dc) {
  if (!DeviceListShown()) return;
  const char* move = MoveText(padList.lastMove);
  std::snprintf(text, sizeof(text), "Controllers attached: %d   F2: play with the next   F3: force-feedback test   %s",
                padList.count, move);
  Write(dc, DEVICE_LIST_TITLE_Y);
  int first = FirstShown();
  for (int i = 0; i < DEVICE_LIST_SHOWN && first + i < padList.count; ++i) {
    for (int row = 0; row < 2; ++row) {
      DeviceEntryText(first + i, row, text, sizeof(text));
      // Each controller takes two rows: the third one's second row is (2 * 2 + 1) * 15 = 75 below
      // 298, at 373, one row above the force-feedback line at 388. Showing more controllers would
      // run into that line.
      Write(dc, DEVICE_LIST_FIRST_Y + (2 * i + row) * DEVICE_LIST_ROW_STEP);
    }
  }
  ForceLineText(text, sizeof(text));
  Write(dc, DEVICE_LIST_FORCE_Y);
}

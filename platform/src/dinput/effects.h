// effects.h - force-feedback effects of a DirectInput device, played on a pad's vibration motors.
//
// A pad here has no force-feedback actuator that pushes in a direction: it
// has two vibration motors (a heavy low-frequency one and a light
// high-frequency one) and on some pads two trigger motors. An effect becomes
// a series of motor steps, each a pair of strengths held for a time:
//
// Strength. An effect's level is its magnitude (|lMagnitude| of a constant
// force, dwMagnitude of a sine; a periodic effect's offset, the direction and
// the axes do not reach the motors) times dwGain / 10000, clamped to
// 0..10000. A motor's strength is level * 65535 / 10000, rounded: full
// magnitude at full gain is 65535, half magnitude 32768.
//
// Envelope. Levels of the envelope count as magnitudes do (times the gain).
// During the attack time the level goes in a straight line from the attack
// level to the effect's level, during the fade time (the last dwFadeTime of
// each play) from the effect's level to the fade level; a ramp is played as
// steps of at most RAMP_STEP_US, each at the level of its start.
//
// Shape. A constant force drives both motors at the same strength. A sine
// drives the low-frequency motor through the first half of each period and
// the high-frequency one through the second half (dwPhase, in hundredths of
// a degree, shifts where the first period starts), so the period is felt as
// the two motors taking turns. A period shorter than MIN_PERIOD_US cannot be
// followed: such a sine drives both motors, as a constant force does.
// Trigger motors, where the pad has them, follow the two motors: the left
// one the low-frequency motor, the right one the high-frequency motor.
//
// Time. Nothing plays during dwStartDelay; then the effect plays for
// dwDuration (INFINITE: until stopped), as many times in a row as Start's
// iterations asked, and then the motors stop. Several effects playing at
// once drive each motor at the strongest of their strengths.
//
// Stepping. The layer has no thread: it moves to the next step when the
// device is called (Poll, GetDeviceState, or any effect call), so a game
// polling every 10 ms sees each step start within 10 ms of its time. Each
// step goes to the back-end held STEP_SLACK_MS past its end, so that a late
// poll leaves no gap, and the last step of a play exactly to its end; if the
// calls stop altogether the pad stops by itself soon after.
#pragma once

#include <dinput.h>

#include <cstdint>
#include <vector>

#include "backend/backend.h"

namespace platform {
namespace dinput {

constexpr uint32_t RAMP_STEP_US = 50000;
constexpr uint32_t MIN_PERIOD_US = 20000;
constexpr uint32_t STEP_SLACK_MS = 100;
// The longest single step, so that an effect without end is stepped again.
constexpr uint32_t LONGEST_STEP_US = 1000000;

enum class EffectKind { CONSTANT, SINE };

// An effect's parameters as the motors need them, checked and clamped.
struct EffectShape {
  EffectKind kind = EffectKind::CONSTANT;
  uint32_t level = 0;  // 0..10000, the gain applied
  uint32_t periodUs = 0;
  uint32_t phase = 0;  // hundredths of a degree, 0..35999
  uint32_t durationUs = INFINITE;
  uint32_t startDelayUs = 0;
  uint32_t attackLevel = 0;  // 0..10000, the gain applied
  uint32_t attackUs = 0;
  uint32_t fadeLevel = 0;
  uint32_t fadeUs = 0;
};

// One step of the motors.
struct MotorStep {
  uint16_t low = 0;
  uint16_t high = 0;
  // Microseconds after the play began (Start) at which this step ends.
  uint64_t endUs = 0;
  // The play is over: motors off, no step after this one.
  bool over = false;
  // This step ends where the play ends.
  bool last = false;
};

// The motors at elapsedUs after Start, for a play of `iterations` times
// (INFINITE: for ever), as the mapping above describes.
MotorStep MotorsAt(const EffectShape& shape, uint32_t iterations, uint64_t elapsedUs);

// The strength of a level 0..10000 on a motor, 0..65535.
uint16_t MotorStrength(uint32_t level);

// What an effect needs of the device it was made on.
class EffectHost {
 public:
  virtual ~EffectHost() = default;
  // DI_OK when effects may play now: the device is acquired exclusively and
  // its pad answers; else DIERR_NOTACQUIRED, DIERR_NOTEXCLUSIVEACQUIRED or
  // DIERR_INPUTLOST (the host then lets go of acquisition).
  virtual HRESULT CanPlay() = 0;
  // The back-end and pad id the motors are on; null when the back-end is gone.
  virtual backend::Backend* MotorBackend() = 0;
  virtual int MotorPad() const = 0;
  virtual uint64_t NowMicros() = 0;
};

class Effect;

// The effects of one device and what its motors were last told.
class EffectPlayer {
 public:
  explicit EffectPlayer(EffectHost* host) : host_(host) {}
  ~EffectPlayer();
  EffectPlayer(const EffectPlayer&) = delete;
  EffectPlayer& operator=(const EffectPlayer&) = delete;

  // Makes an effect object (one reference) on this device: DIERR_UNSUPPORTED
  // for a pad without motors, DIERR_DEVICENOTREG for an effect other than a
  // constant force or a sine, DIERR_INVALIDPARAM for bad parameters.
  HRESULT Create(REFGUID guid, LPCDIEFFECT params, LPDIRECTINPUTEFFECT* out);
  // Brings the motors to what the playing effects want at this moment.
  void Step();
  // Step, when the motors' current step has run out (the device's polls).
  void Tick();
  // Every effect stops (acquisition lost or given up); the motors go off.
  void StopAll();
  // The device goes away: its effects are cut off from it and answer
  // DIERR_NOTINITIALIZED from then on.
  void Detach();

  // For the effects.
  EffectHost* Host() { return host_; }
  void Add(Effect* e) { effects_.push_back(e); }
  void Remove(Effect* e);
  void StopOthers(const Effect* keep);

 private:
  void Send(const backend::PadMotors& m);

  EffectHost* host_;
  std::vector<Effect*> effects_;
  // What the motors were last told, and until when (the host's clock) that holds.
  backend::PadMotors sent_;
  uint64_t nextStepUs_ = 0;
  bool running_ = false;
};

}  // namespace dinput
}  // namespace platform

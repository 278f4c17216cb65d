// effects.cpp - constant-force and sine effects, stepped onto a pad's vibration motors.
#include "dinput/effects.h"

#include <algorithm>
#include <cstddef>

#include "com_object.h"
#include "layer.h"

// Turns constant-force and sine effects into timed strengths for a pad's motors. An effect keeps
// the caller's parameters as given, derives a gain-applied shape from them, and asks MotorsAt for
// the strengths at a given time since Start. The player holds plain pointers to the effects,
// merges their steps in Step and sends the result to the back-end through the host. Tick has to be
// called repeatedly, since it is what moves on once the earliest step end has passed. Detach cuts
// the effects loose, after which they no longer reach the player.
const GUID GUID_ConstantForce = {0x13541C20, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
const GUID GUID_Sine = {0x13541C23, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};

namespace platform {
namespace dinput {
namespace {

// The interface identifier of IDirectInputEffect, for QueryInterface.
const GUID IID_IDirectInputEffect = {0xE7E1F7C0, 0x88D2, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};

constexpr uint32_t NOMINAL_MAX = DI_FFNOMINALMAX;
constexpr uint32_t HALF_TURN = 18000;  // hundredths of a degree
constexpr uint32_t FULL_TURN = 36000;
constexpr DWORD KNOWN_PARAMS = DIEP_ALLPARAMS | DIEP_START | DIEP_NORESTART | DIEP_NODOWNLOAD;
// An effect record of the older layout ends before dwStartDelay.
constexpr DWORD OLD_EFFECT_SIZE = offsetof(DIEFFECT, dwStartDelay);

// The product is taken in 64 bits because a magnitude may be any 32-bit value. Magnitude 8000 at
// gain 5000 gives 4000; 20000 at full gain is cut to 10000.
uint32_t Gained(uint64_t level, uint32_t gain) {
  return static_cast<uint32_t>(std::min<uint64_t>(level * gain / NOMINAL_MAX, NOMINAL_MAX));
}

// a + (b - a) * part / whole, for levels.
uint32_t Between(uint32_t a, uint32_t b, uint64_t part, uint64_t whole) {
  if (whole == 0) return b;
  // Signed, because a ramp may fall: from 10000 to 0 with 100000 of 200000 us gone, the span is
  // -10000 and the result 5000.
  int64_t span = static_cast<int64_t>(b) - static_cast<int64_t>(a);
  return static_cast<uint32_t>(static_cast<int64_t>(a) + span * static_cast<int64_t>(part) / static_cast<int64_t>(whole));
}

}  // namespace

uint16_t MotorStrength(uint32_t level) {
  level = std::min(level, NOMINAL_MAX);
  // Adding half the divisor rounds to nearest: level 5000 gives 327680000 / 10000 = 32768.
  return static_cast<uint16_t>((uint64_t{level} * 65535 + NOMINAL_MAX / 2) / NOMINAL_MAX);
}

MotorStep MotorsAt(const EffectShape& shape, uint32_t iterations, uint64_t elapsedUs) {
  MotorStep step;
  // During the delay the step has zero strengths but is not over, so the player keeps the effect
  // and steps again when the delay ends.
  if (elapsedUs < shape.startDelayUs) {
    step.endUs = shape.startDelayUs;
    return step;
  }
  uint64_t t = elapsedUs - shape.startDelayUs;
  bool endless = shape.durationUs == INFINITE || iterations == INFINITE;
  // The delay is not part of the total, so it comes once and not before each iteration. The 64-bit
  // product keeps long repeated plays from wrapping.
  uint64_t total = endless ? 0 : uint64_t{shape.durationUs} * iterations;
  // Catching a zero duration here also keeps the modulo below from dividing by zero.
  if (shape.durationUs == 0 || iterations == 0 || (!endless && t >= total)) {
    step.over = true;
    step.endUs = elapsedUs;
    return step;
  }
  bool finite = shape.durationUs != INFINITE;
  // Envelope and sine phase are worked out from the start of the current iteration, so both begin
  // afresh with each one. With a duration of 100000 us and t = 250000, playStart is 200000 and
  // within is 50000.
  uint64_t playStart = finite ? t - t % shape.durationUs : 0;
  uint64_t within = t - playStart;

  // The level and where it next changes, counted from this play's start.
  uint32_t level = shape.level;
  uint64_t next = finite ? shape.durationUs : within + LONGEST_STEP_US;
  // An endless duration has no end to count back from, so its fade is dropped. A fade longer than
  // the duration is cut to fill it.
  uint64_t fade = finite ? std::min<uint64_t>(shape.fadeUs, shape.durationUs) : 0;
  uint64_t fadeStart = finite ? shape.durationUs - fade : next;
  // Attack is tested first, so it wins where the two ramps overlap.
  if (shape.attackUs > 0 && within < shape.attackUs) {
    level = Between(shape.attackLevel, shape.level, within, shape.attackUs);
    next = std::min<uint64_t>(shape.attackUs, within + RAMP_STEP_US);
  } else if (fade > 0 && within >= fadeStart) {
    // With a duration of 1000000 us and a fade of 200000, the fade starts at 800000; at 900000 the
    // level is halfway and the step runs to 950000.
    level = Between(shape.level, shape.fadeLevel, within - fadeStart, fade);
    next = std::min<uint64_t>(shape.durationUs, within + RAMP_STEP_US);
  } else {
    // A steady stretch must end where the fade begins, or the ramp would start late.
    if (fade > 0) next = fadeStart;
    next = std::min<uint64_t>(next, within + LONGEST_STEP_US);
  }

  uint16_t strength = MotorStrength(level);
  if (shape.kind == EffectKind::SINE && shape.periodUs >= MIN_PERIOD_US) {
    uint64_t turned = (within * FULL_TURN / shape.periodUs + shape.phase) % FULL_TURN;
    uint64_t toTurn = (turned < HALF_TURN ? HALF_TURN : FULL_TURN) - turned;
    // Rounded up so that the step does not end short of the half-turn, and at least 1 us so that
    // time moves on. With a period of 50000 us and turned at 9000, 9000 remain to the half-turn,
    // which is 12500 us.
    uint64_t toTurnUs = std::max<uint64_t>((toTurn * shape.periodUs + FULL_TURN - 1) / FULL_TURN, 1);
    next = std::min(next, within + toTurnUs);
    if (turned < HALF_TURN)
      step.low = strength;
    else
      step.high = strength;
  } else {
    step.low = step.high = strength;
  }
  step.endUs = shape.startDelayUs + playStart + next;
  // True just for the final iteration: three plays of 100000 us have a total of 300000, which the
  // ends of the first two do not reach.
  step.last = !endless && playStart + next >= total;
  return step;
}

// One effect object as the game holds it. It keeps parameters and play state, while the motors are
// driven by the player, so a change to a playing effect has to be followed by the player's Step. A
// null player_ means the device is gone.
class Effect final : public ComObject<IDirectInputEffect> {
 public:
  Effect(EffectPlayer* player, EffectKind kind) : ComObject(IID_IDirectInputEffect), player_(player) {
    shape_.kind = kind;
    // The player's list holds no reference, so the destructor has to take this pointer out again.
    player_->Add(this);
    LiveAdd(Live::COM_OBJECT, 1);
  }
  ~Effect() override {
    if (player_) {
      bool was = playing_;
      playing_ = false;
      // Removal comes before Step, so that the motors are set from the remaining effects and the
      // dying one is not visited.
      player_->Remove(this);
      if (was) player_->Step();
    }
    LiveAdd(Live::COM_OBJECT, -1);
  }

  HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) override {
    if (!player_) return DIERR_NOTINITIALIZED;
    if (!effect || (flags & ~KNOWN_PARAMS)) return DIERR_INVALIDPARAM;
    if (effect->dwSize != sizeof(DIEFFECT) && effect->dwSize != OLD_EFFECT_SIZE) return DIERR_INVALIDPARAM;
    // The older layout has no dwStartDelay, so reading it would run past the caller's structure.
    if ((flags & DIEP_STARTDELAY) && effect->dwSize != sizeof(DIEFFECT)) return DIERR_INVALIDPARAM;
    // Everything is checked before anything changes, so a refused call leaves the effect as it was.
    Raw next = raw_;
    if (flags & DIEP_DURATION) next.durationUs = effect->dwDuration;
    if (flags & DIEP_GAIN) {
      if (effect->dwGain > NOMINAL_MAX) return DIERR_INVALIDPARAM;
      next.gain = effect->dwGain;
    }
    if (flags & DIEP_STARTDELAY) next.startDelayUs = effect->dwStartDelay;
    if ((flags & (DIEP_AXES | DIEP_DIRECTION)) && effect->cAxes > 0 &&
        (((flags & DIEP_AXES) && !effect->rgdwAxes) || ((flags & DIEP_DIRECTION) && !effect->rglDirection)))
      return DIERR_INVALIDPARAM;
    if (flags & DIEP_ENVELOPE) {
      const DIENVELOPE* e = effect->lpEnvelope;
      if (e && (e->dwSize != sizeof(DIENVELOPE) || e->dwAttackLevel > NOMINAL_MAX || e->dwFadeLevel > NOMINAL_MAX))
        return DIERR_INVALIDPARAM;
      // Passing the envelope flag with a null pointer removes the envelope; leaving the flag out
      // keeps the earlier one.
      next.envelope = e != nullptr;
      if (e) next.env = *e;
    }
    if (flags & DIEP_TYPESPECIFICPARAMS) {
      if (!effect->lpvTypeSpecificParams) return DIERR_INVALIDPARAM;
      if (shape_.kind == EffectKind::CONSTANT) {
        if (effect->cbTypeSpecificParams != sizeof(DICONSTANTFORCE)) return DIERR_INVALIDPARAM;
        LONG m = static_cast<const DICONSTANTFORCE*>(effect->lpvTypeSpecificParams)->lMagnitude;
        // Negating in unsigned arithmetic also holds for the lowest LONG, whose positive value
        // does not fit a LONG. -5000 becomes 5000.
        next.magnitude = m < 0 ? 0u - static_cast<uint32_t>(m) : static_cast<uint32_t>(m);
      } else {
        if (effect->cbTypeSpecificParams != sizeof(DIPERIODIC)) return DIERR_INVALIDPARAM;
        const auto* p = static_cast<const DIPERIODIC*>(effect->lpvTypeSpecificParams);
        if (p->dwPhase >= FULL_TURN) return DIERR_INVALIDPARAM;
        next.magnitude = p->dwMagnitude;
        next.periodUs = p->dwPeriod;
        next.phase = p->dwPhase;
      }
      next.complete = true;
    }
    raw_ = next;
    Reshape();
    // A change reaches a playing effect at once; DIEP_NORESTART asks for no
    // restart, which the motors never need.
    if (flags & DIEP_START) return Start(1, 0);
    // startUs_ is left alone, so the play goes on from the same elapsed time with the new shape.
    if (playing_) player_->Step();
    if ((flags & DIEP_NODOWNLOAD) || !raw_.complete) return DI_OK;
    // As on Windows, an effect made while the device is not acquired is
    // downloaded at the first Start.
    return SUCCEEDED(player_->Host()->CanPlay()) ? DI_OK : DI_DOWNLOADSKIPPED;
  }

  HRESULT Start(DWORD iterations, DWORD flags) override {
    if (!player_) return DIERR_NOTINITIALIZED;
    if (iterations == 0 || (flags & ~static_cast<DWORD>(DIES_SOLO | DIES_NODOWNLOAD))) return DIERR_INVALIDPARAM;
    if (!raw_.complete) return DIERR_INCOMPLETEEFFECT;
    HRESULT hr = player_->Host()->CanPlay();
    if (FAILED(hr)) return hr;
    // This just marks the others as halted; the Step below then takes the motors straight to the
    // new mix without an off in between.
    if (flags & DIES_SOLO) player_->StopOthers(this);
    iterations_ = iterations;
    startUs_ = player_->Host()->NowMicros();
    playing_ = true;
    player_->Step();
    return DI_OK;
  }

  HRESULT Stop() override {
    if (!player_) return DIERR_NOTINITIALIZED;
    HRESULT hr = player_->Host()->CanPlay();
    // The effect is halted even when the device cannot play; the failure is still returned
    // afterwards.
    if (playing_) {
      playing_ = false;
      player_->Step();
    }
    return FAILED(hr) ? hr : DI_OK;
  }

  HRESULT GetEffectStatus(LPDWORD flags) override {
    if (!flags) return DIERR_INVALIDPARAM;
    *flags = 0;
    if (!player_) return DIERR_NOTINITIALIZED;
    HRESULT hr = player_->Host()->CanPlay();
    if (FAILED(hr)) return hr;
    // A play that has run out is marked as stopped in Step, so the player is brought up to date
    // before playing_ is read.
    player_->Tick();
    if (playing_) *flags = DIEGES_PLAYING;
    return DI_OK;
  }

  // Sends nothing to the pad: it reports whether the effect is complete and could play now.
  HRESULT Download() override {
    if (!player_) return DIERR_NOTINITIALIZED;
    if (!raw_.complete) return DIERR_INCOMPLETEEFFECT;
    HRESULT hr = player_->Host()->CanPlay();
    return FAILED(hr) ? hr : DI_OK;
  }

  HRESULT Unload() override { return Stop(); }

  // For the player.
  bool Playing() const { return playing_; }
  void Halt() { playing_ = false; }
  void Detach() {
    playing_ = false;
    player_ = nullptr;
  }
  MotorStep At(uint64_t nowUs) const {
    // A clock reading before the start counts as zero elapsed, since the unsigned difference would
    // wrap to a huge time.
    return MotorsAt(shape_, iterations_, nowUs >= startUs_ ? nowUs - startUs_ : 0);
  }
  uint64_t StartUs() const { return startUs_; }

 private:
  // The parameters as the caller gave them.
  struct Raw {
    uint32_t magnitude = 0;
    uint32_t periodUs = 0;
    uint32_t phase = 0;
    uint32_t gain = NOMINAL_MAX;
    uint32_t durationUs = INFINITE;
    uint32_t startDelayUs = 0;
    bool envelope = false;
    DIENVELOPE env{};
    bool complete = false;  // the type-specific parameters were given
  };

  // Rebuilds the shape from the raw values, so that gain is not applied twice. Magnitude 8000 at
  // gain 5000 gives level 4000, and a later change of gain alone to 10000 gives 8000.
  void Reshape() {
    shape_.level = Gained(raw_.magnitude, raw_.gain);
    shape_.periodUs = raw_.periodUs;
    shape_.phase = raw_.phase;
    shape_.durationUs = raw_.durationUs;
    shape_.startDelayUs = raw_.startDelayUs;
    shape_.attackLevel = raw_.envelope ? Gained(raw_.env.dwAttackLevel, raw_.gain) : 0;
    shape_.attackUs = raw_.envelope ? raw_.env.dwAttackTime : 0;
    shape_.fadeLevel = raw_.envelope ? Gained(raw_.env.dwFadeLevel, raw_.gain) : 0;
    shape_.fadeUs = raw_.envelope ? raw_.env.dwFadeTime : 0;
  }

  EffectPlayer* player_;
  Raw raw_;
  EffectShape shape_;
  bool playing_ = false;
  DWORD iterations_ = 1;
  uint64_t startUs_ = 0;
};

// The device detached its effects already (it must, while it can still
// answer for its motors); whatever is left is only cut off.
EffectPlayer::~EffectPlayer() {
  for (Effect* e : effects_) e->Detach();
}

HRESULT EffectPlayer::Create(REFGUID guid, LPCDIEFFECT params, LPDIRECTINPUTEFFECT* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  EffectKind kind;
  if (guid == GUID_ConstantForce)
    kind = EffectKind::CONSTANT;
  else if (guid == GUID_Sine)
    kind = EffectKind::SINE;
  else
    return DIERR_DEVICENOTREG;
  auto* e = new Effect(this, kind);
  HRESULT hr = DI_OK;
  // Without parameters the effect is made incomplete, and Start refuses it until the type-specific
  // ones are set.
  if (params) {
    hr = e->SetParameters(params, DIEP_ALLPARAMS);
    if (FAILED(hr)) {
      e->Release();
      return hr;
    }
  }
  *out = e;
  // May be DI_DOWNLOADSKIPPED, a success code: the effect exists although the device cannot play
  // it yet.
  return hr;
}

void EffectPlayer::Remove(Effect* e) { effects_.erase(std::remove(effects_.begin(), effects_.end(), e), effects_.end()); }

// Does not touch the motors; the caller has to call Step afterwards.
void EffectPlayer::StopOthers(const Effect* keep) {
  for (Effect* e : effects_)
    if (e != keep) e->Halt();
}

void EffectPlayer::StopAll() {
  for (Effect* e : effects_) e->Halt();
  Step();
}

void EffectPlayer::Detach() {
  // Comes first because switching the motors off still needs the host; the effects then lose their
  // pointer before the list is emptied.
  StopAll();
  for (Effect* e : effects_) e->Detach();
  effects_.clear();
}

void EffectPlayer::Send(const backend::PadMotors& m) {
  sent_ = m;
  backend::Backend* b = host_->MotorBackend();
  if (!b) return;
  int caps = b->PadRumble(host_->MotorPad(), &m);
  (void)caps;  // a pad that took nothing is found out by the device's next poll
}

void EffectPlayer::Tick() {
  if (running_ && host_->NowMicros() >= nextStepUs_) Step();
}

// Merges the playing effects: the strongest value for each motor, held until the earliest of their
// step ends, when the mix may change.
void EffectPlayer::Step() {
  uint64_t now = host_->NowMicros();
  bool any = false;
  uint16_t low = 0, high = 0;
  uint64_t end = 0;
  bool last = true;
  for (Effect* e : effects_) {
    if (!e->Playing()) continue;
    MotorStep s = e->At(now);
    // This is where a play that has run its time is ended.
    if (s.over) {
      e->Halt();
      continue;
    }
    uint64_t stepEnd = e->StartUs() + s.endUs;
    if (!any || stepEnd < end) {
      end = stepEnd;
      last = s.last;
    } else if (stepEnd == end) {
      // On a tie, one effect that carries on is enough to keep the slack, or its motors could drop
      // out before the next poll.
      last = last && s.last;
    }
    any = true;
    low = std::max(low, s.low);
    high = std::max(high, s.high);
  }
  if (!any) {
    // Off, once: an idle device does not keep telling the pad so.
    if (running_) Send(backend::PadMotors{});
    running_ = false;
    return;
  }
  uint64_t left = end > now ? end - now : 0;
  backend::PadMotors m;
  m.low = m.leftTrigger = low;
  m.high = m.rightTrigger = high;
  // Rounded up to whole milliseconds: 12500 us left gives 13 ms on a last step and 113 ms
  // otherwise.
  m.holdMs = static_cast<uint32_t>((left + 999) / 1000) + (last ? 0 : STEP_SLACK_MS);
  nextStepUs_ = end;
  running_ = true;
  Send(m);
}

}  // namespace dinput
}  // namespace platform

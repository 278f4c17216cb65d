// pad_table.cpp - the pad table: ids, unplugs and re-attaching by identity.
#include "backend/common/pad_table.h"

#include <algorithm>
#include <cstring>

namespace backend {

void PadTable::Sync(const std::vector<PadDevice>& attached) {
  auto present = [&attached](uint32_t instance) {
    return std::any_of(attached.begin(), attached.end(),
                       [instance](const PadDevice& d) { return d.instance == instance; });
  };
  for (Pad& pad : pads_) {
    if (pad.open && pad.reading != 0 && !present(pad.reading)) {
      pad.reading = 0;
      pad.waitingSince = arrivals_;
    }
  }
  std::vector<Attached> now;
  now.reserve(attached.size());
  for (const PadDevice& d : attached) {
    Attached a;
    a.device = d;
    if (const Attached* before = [&]() -> const Attached* {
          for (const Attached& old : attached_)
            if (old.device.instance == d.instance) return &old;
          return nullptr;
        }()) {
      a.arrival = before->arrival;
      if (a.device.serial.empty()) a.device.serial = before->device.serial;  // learned once opened
    } else {
      a.arrival = ++arrivals_;
    }
    now.push_back(a);
  }
  attached_.swap(now);
  Bind();
}

int PadTable::Open(uint32_t instance) {
  const PadDevice* device = Device(instance);
  if (!device) return -1;
  for (size_t id = 0; id < pads_.size(); ++id)
    if (pads_[id].open && pads_[id].reading == instance) return static_cast<int>(id);
  Pad pad;
  pad.open = true;
  pad.own = *device;
  pad.reading = instance;
  pads_.push_back(pad);
  return static_cast<int>(pads_.size()) - 1;
}

void PadTable::Close(int id) {
  if (!IsOpen(id)) return;
  pads_[static_cast<size_t>(id)] = Pad{};
  // Its device may be another unplugged pad's own.
  Bind();
}

bool PadTable::IsOpen(int id) const {
  return id >= 0 && id < static_cast<int>(pads_.size()) && pads_[static_cast<size_t>(id)].open;
}

uint32_t PadTable::Reading(int id) const { return IsOpen(id) ? pads_[static_cast<size_t>(id)].reading : 0; }

void PadTable::Learned(uint32_t instance, const std::string& serial) {
  if (serial.empty()) return;
  for (Attached& a : attached_)
    if (a.device.instance == instance) a.device.serial = serial;
  bool lost = false;
  for (Pad& pad : pads_) {
    if (!pad.open || pad.reading != instance) continue;
    if (pad.own.serial.empty()) {
      pad.own.serial = serial;
    } else if (pad.own.serial != serial) {
      pad.reading = 0;  // the serial now tells them apart: Judge will not give it back
      lost = true;
    }
  }
  if (lost) Bind();
}

void PadTable::Refused(int id) {
  if (!IsOpen(id)) return;
  Pad& pad = pads_[static_cast<size_t>(id)];
  for (const Attached& a : attached_)
    if (a.device.instance == pad.reading) pad.waitingSince = std::max(pad.waitingSince, a.arrival);
  pad.reading = 0;
  Bind();
}

const PadDevice* PadTable::Device(uint32_t instance) const {
  for (const Attached& a : attached_)
    if (a.device.instance == instance) return &a.device;
  return nullptr;
}

PadTable::Verdict PadTable::Judge(const Pad& pad, const Attached& a) {
  const PadDevice& d = a.device;
  if (std::memcmp(d.guid, pad.own.guid, sizeof d.guid) != 0 || d.name != pad.own.name) return Verdict::NOT_IT;
  // Its own device went away, so whatever is its own came after; this also
  // keeps clones that all report one serial from taking each other's place.
  if (a.arrival <= pad.waitingSince) return Verdict::NOT_IT;
  if (!d.serial.empty() && !pad.own.serial.empty())
    return d.serial == pad.own.serial ? Verdict::SURELY : Verdict::NOT_IT;
  if (!d.path.empty() && !pad.own.path.empty())
    return d.path == pad.own.path ? Verdict::SURELY : Verdict::NOT_IT;
  return Verdict::MAYBE;
}

bool PadTable::ReadByAnyPad(uint32_t instance) const {
  return std::any_of(pads_.begin(), pads_.end(),
                     [instance](const Pad& p) { return p.open && p.reading == instance; });
}

void PadTable::Bind() {
  // The pads unplugged longest ago choose first, lower ids first among
  // equals: each round takes the next in that order after the last one.
  bool any = false;
  uint64_t lastSince = 0;
  size_t lastId = 0;
  for (;;) {
    size_t next = pads_.size();
    for (size_t id = 0; id < pads_.size(); ++id) {
      const Pad& p = pads_[id];
      if (!p.open || p.reading != 0) continue;
      if (any && (p.waitingSince < lastSince || (p.waitingSince == lastSince && id <= lastId))) continue;
      if (next == pads_.size() || p.waitingSince < pads_[next].waitingSince) next = id;
    }
    if (next == pads_.size()) return;
    any = true;
    lastSince = pads_[next].waitingSince;
    lastId = next;
    Pad& pad = pads_[next];
    const Attached* best = nullptr;
    Verdict bestVerdict = Verdict::NOT_IT;
    for (const Attached& a : attached_) {
      if (ReadByAnyPad(a.device.instance)) continue;
      Verdict v = Judge(pad, a);
      // Surely its own beats a maybe; among maybes the first to arrive.
      if (v == Verdict::NOT_IT || (best && (v < bestVerdict || (v == bestVerdict && a.arrival >= best->arrival))))
        continue;
      best = &a;
      bestVerdict = v;
    }
    if (best) pad.reading = best->device.instance;
  }
}

}  // namespace backend

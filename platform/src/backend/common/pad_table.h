// pad_table.h - which open pad reads which attached device: ids, unplugs, and taking a device back only when it is that pad's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace backend {

// One attached device as a driver sees it.
struct PadDevice {
  uint32_t instance = 0;  // this attachment, as PadInfo::instance has it; never 0
  uint8_t guid[16] = {};  // the model, as PadInfo::guid
  std::string name;
  // Each only where the driver knows it for this device, "" otherwise. A
  // path counts only when it names the device itself, the same at every
  // plug-in (the port it hangs on, say), never a node the system hands out
  // again to whatever is plugged in next.
  std::string serial;
  std::string path;
};

// The pads the layer opened, kept apart from the devices the system has
// attached, so that an id stays with its device: the bookkeeping every
// back-end's pads share, above a driver that only lists, opens and reads.
//
// An open pad reads the device it was opened on. When that device goes, the
// pad reads nothing (PadRead answers false) and waits. A device arriving later is taken as the
// pad's own only when it is that device:
// - it arrived after the unplug (a device that stayed plugged in all along
//   is another player's, never taken), of the same model and name, and
// - both serials known: they are equal; else both paths known: they are equal;
// - else (pads of one model that cannot be told apart) any such arrival,
//   the first one; one that is surely its own by serial or path comes first.
// A device the system attached is read by one pad at most. Ids are 0 and
// up, never reused.
class PadTable {
 public:
  // Brings the table up to date with every device attached now, in the
  // system's order. Devices not seen before arrive now, in the order given;
  // those missing have gone, and the pads reading them are unplugged. Then
  // every unplugged pad takes its own device if one is attached.
  void Sync(const std::vector<PadDevice>& attached);
  // The id of the open pad that reads this attached device, opening a new
  // one when none does. -1 when no device of that instance is attached (as
  // of the last Sync).
  int Open(uint32_t instance);
  // The pad is closed: its device is free, its id reads nothing from now on.
  // Nothing for an id that is not open.
  void Close(int id);
  bool IsOpen(int id) const;
  // The instance of the device an open pad reads; 0 while it is unplugged
  // and for an id that is not open.
  uint32_t Reading(int id) const;

  // What the driver learns only once it has opened a device: its serial.
  // When that shows the device is not the pad's own, the pad lets go of it
  // (Reading becomes 0, or another device that is its own) and waits on.
  void Learned(uint32_t instance, const std::string& serial);
  // The driver could not open the device the pad was given: the pad lets go
  // of it and waits for one that arrives later (or one that is surely its own).
  void Refused(int id);

  // The attached device of that instance; null when none is.
  const PadDevice* Device(uint32_t instance) const;
  int AttachedCount() const { return static_cast<int>(attached_.size()); }

 private:
  struct Attached {
    PadDevice device;
    uint64_t arrival = 0;  // arrivals_ when it arrived
  };
  struct Pad {
    bool open = false;
    PadDevice own;              // who the pad's device is, as first opened (serial as learned)
    uint32_t reading = 0;       // the attached device it reads; 0 while unplugged
    uint64_t waitingSince = 0;  // arrivals_ when it was unplugged: only later arrivals may be its own
  };
  enum class Verdict { NOT_IT, MAYBE, SURELY };
  static Verdict Judge(const Pad& pad, const Attached& device);
  bool ReadByAnyPad(uint32_t instance) const;
  // Gives each unplugged pad its own device, where one is attached.
  void Bind();

  std::vector<Attached> attached_;
  std::vector<Pad> pads_;  // index = id
  uint64_t arrivals_ = 0;
};

}  // namespace backend

// com_object.h - reference counting and QueryInterface for the layer's COM objects.
#pragma once

#include <windows.h>

namespace platform {

extern const GUID IID_IUNKNOWN;

// Implements IUnknown for an object that offers one interface (and IUnknown):
// it starts with one reference and deletes itself when the last one goes.
template <typename Interface>
class ComObject : public Interface {
 public:
  explicit ComObject(const IID& iid) : iid_(iid) {}

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUNKNOWN && riid != iid_) return E_NOINTERFACE;
    this->AddRef();
    *out = static_cast<Interface*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  const IID& iid_;
  ULONG refs_ = 1;
};

}  // namespace platform

// The image dialogs' slots registered for one test and put back as they were at its end.
#pragma once

#include "imagedialogs/IERegisterDialogs.h"
#include "imageio/iedialogslots.h"

namespace slotstest {

class Registered {
  public:
    Registered() : saved(IEDialogSlots()) { IERegisterDialogs(); }
    ~Registered() { IEDialogSlots() = saved; }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

  private:
    TIEDialogSlots saved;
};

} // namespace slotstest

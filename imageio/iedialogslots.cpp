// The process's table of dialog, form and scanner slots.
#include "imageio/iedialogslots.h"

TIEDialogSlots& IEDialogSlots() {
    static TIEDialogSlots slots;
    return slots;
}

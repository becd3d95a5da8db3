// Installs the image dialogs, forms and scanner support into the input/output component's slots
// (imageio/iedialogslots.h). Called once at start by the program and by iecli, before any component is
// made: the linker would drop registrations that run by themselves from a static library.
#pragma once

void IERegisterDialogs();

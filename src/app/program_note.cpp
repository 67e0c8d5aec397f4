// The installer program's note (see core/program_note.h). Linked into the
// program itself, not a library, so that it is always there; "aR" keeps the
// section from the linker's removal of unreferenced sections.
#include "core/program_note.h"

#ifndef KORVI_PROGRAM_NOTE_TEXT
#error "the build names the version and build type in KORVI_PROGRAM_NOTE_TEXT"
#endif

asm(".pushsection .note.korvinst, \"aR\", @note\n"
    ".balign 4\n"
    ".long 2f - 1f\n"  // owner name size, its zero included
    ".long 4f - 3f\n"  // text size, its zero included
    ".long 1\n"        // PROGRAM_NOTE_TYPE
    "1: .asciz \"" KORVI_PROGRAM_NOTE_OWNER
    "\"\n"
    "2: .balign 4\n"
    "3: .asciz \"" KORVI_PROGRAM_NOTE_TEXT
    "\"\n"
    "4: .balign 4\n"
    ".popsection\n");

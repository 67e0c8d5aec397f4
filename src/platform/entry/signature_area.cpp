// The installer program's signature area (see installer_signature.h): zeros
// until korvpack signs a file built on the program. Linked into the program
// itself beside its build's note, as that note is.
#include "platform/host/installer_signature.h"

#define KORVI_TEXT(x) #x
#define KORVI_NUMBER_TEXT(x) KORVI_TEXT(x)

asm(".pushsection .note.korvinst, \"aR\", @note\n"
    ".balign 4\n"
    ".long 2f - 1f\n"  // owner name size, its zero included
    ".long " KORVI_NUMBER_TEXT(KORVI_SIGNATURE_AREA_SIZE) "\n"
    ".long 2\n"  // AREA_NOTE_TYPE
    "1: .asciz \"korvinst\"\n"
    "2: .balign 4\n"
    ".fill " KORVI_NUMBER_TEXT(KORVI_SIGNATURE_AREA_SIZE) ", 1, 0\n"
    ".balign 4\n"
    ".popsection\n");

/*
 * Holds the fixed table that drives the command line: each row joins a command's texts, options,
 * operand limits and runner. find_command picks a row by name, parse_arguments reads the words by
 * it, and the help writers walk the whole table through command_table. The rows are constants with
 * static storage, so the spans, views and pointers handed out stay valid for the whole run. A new
 * command needs a row here and a runner declared in the header.
 */
#include "korvpack/command_table.h"

#include <algorithm>

namespace korvpack {
namespace {

// Each row gives name, value placeholder, help and required, in that order. The placeholder also
// steers the parser: an empty one makes a flag, any other text makes the next word the value. The
// empty help of -o keeps it out of the option list, as the command's head already shows it.
constexpr CommandOption BUILD_OPTIONS[] = {
    {"-o", "OUT", "", true},
    {"--stub", "KORVINST",
     "the installer program (default: korvinst beside korvpack);\n"
     "a file that is not one is refused"},
    {"--unchecked-stub", "FILE",
     "any bytes in front instead, unchecked (seed files\n"
     "for the fuzzers; no working installer)"},
    {"--level", "N", "zlib compression level 0-9 (default 9)"},
    {"--best", "", "smaller still: libdeflate's level 12, several times slower"},
    {"--quiet", "", "no progress line and no summary"},
    {"-j", "N",
     "compress on N threads (default: one per processor);\n"
     "-j 1 is zlib's single stream, every other N gives the\n"
     "same bytes"},
    {"--sign", "KEY", "sign the file with the secret key KEY (see sign)"},
    {"--detached", "", "with --sign: also OUT.minisig (see sign)"},
};

// Here -o may be left out, so unlike build's it has a help text and is not marked required.
constexpr CommandOption INIT_OPTIONS[] = {
    {"-o", "MANIFEST", "write it there instead"},
    {"--force", "", "replace an existing manifest"},
};

// The usage line shows these two as alternatives, but a row cannot express that: parse_arguments
// accepts both together, and the choice falls to the runner.
constexpr CommandOption LIST_OPTIONS[] = {
    {"--raw", "", "texts as the bytes stored (code page 850)"},
    {"--json", "", "one JSON document instead (texts in UTF-8; the README\ngives its fields)"},
};

constexpr CommandOption CHECK_OPTIONS[] = {
    {"--trust", "PUBLIC_KEY",
     "also check the signature with this public key: exit 1\n"
     "when it is not the signer's or does not hold"},
    {"--json", "", "one JSON document instead of the lines"},
};

// --key gets no help entry of its own; the usage line and the command's text name it. Leaving it
// out gives "sign needs --key KEY", built from these fields.
constexpr CommandOption SIGN_OPTIONS[] = {
    {"--key", "KEY", "", true},
    {"--detached", "",
     "also INSTALLER.minisig, a signature of the whole file\n"
     "that minisign -Vm INSTALLER -p NAME.pub checks"},
};

constexpr CommandOption EXTRACT_OPTIONS[] = {
    {"--quiet", "",
     "no progress line, no line for a file decoded and\n"
     "no summary: only the files that failed"},
};

// --root is required, so a command that deletes has to be told which machine it works on. It has
// no help entry; the command's text explains KORVI_ROOT.
constexpr CommandOption REMOVE_OPTIONS[] = {
    {"--root", "KORVI_ROOT", "", true},
    {"--target", "PATH",
     "the directory it was installed into (default: the\n"
     "one its desktop objects name, else the boot drive\n"
     "and the package's default directory)"},
    {"--dry-run", "", "say what would go, change nothing"},
    {"--json", "", "one JSON document instead of the lines"},
};

// The default target is described differently from remove's: the desktop objects are not consulted
// for it.
constexpr CommandOption VERIFY_OPTIONS[] = {
    {"--root", "KORVI_ROOT", "", true},
    {"--target", "PATH",
     "the directory it was installed into (default: the\n"
     "boot drive and the package's default directory)"},
    {"--json", "", "one JSON document instead of the lines"},
};

// The fields are positional: name, synopsis, head, help, options, least and most operands, the two
// operand errors, runner. Neighbouring texts have one type, so two swapped by mistake still
// compile. In each row the least and most operands are equal, which lets a runner index its
// operands without counting them; extract has two, the others one. build's synopsis carries its
// own line break and indent, because usage_line prints it unchanged. keygen's empty option list
// means any option but --help or -h is refused.
constexpr Command COMMANDS[] = {
    {"build",
     "MANIFEST -o OUT [--stub KORVINST] [--level N | --best] [-j N] [--quiet]\n"
     "               [--sign KEY [--detached]]",
     "MANIFEST -o OUT",
     "pack the product MANIFEST describes behind the\n"
     "installer program into OUT",
     BUILD_OPTIONS, 1, 1, "build needs a MANIFEST", "more than one manifest given", run_build},
    {"init", "DIR [-o MANIFEST] [--force]", "DIR",
     "write a manifest for the files in DIR (default\n"
     "DIR.manifest beside DIR): title and directory from\n"
     "its name, type letters from the extensions",
     INIT_OPTIONS, 1, 1, "init needs a DIR", "init takes one DIR", run_init},
    {"list", "[--raw | --json] INSTALLER", "INSTALLER",
     "the records with positions and sizes, then the\n"
     "entries as the installer sees them; texts in the\n"
     "terminal's encoding",
     LIST_OPTIONS, 1, 1, "list takes [--raw | --json] and one INSTALLER",
     "list takes [--raw | --json] and one INSTALLER", run_list},
    {"check", "INSTALLER [--trust PUBLIC_KEY] [--json]", "INSTALLER",
     "verify the self-check trailer and say who signed\n"
     "the file: exit 0 when the trailer matches, 1 when\n"
     "not, 2 when unreadable",
     CHECK_OPTIONS, 1, 1, "check takes one INSTALLER", "check takes one INSTALLER", run_check},
    {"verify", "INSTALLER --root KORVI_ROOT [--target PATH] [--json]", "INSTALLER",
     "whether what INSTALLER installs is on the machine\n"
     "KORVI_ROOT as installed: each file intact, changed or\n"
     "missing, each desktop object and the folders; nothing\n"
     "is written; exit 0 when all is intact, 1 when something\n"
     "is changed or missing, 3 when nothing of it is there,\n"
     "2 on an error",
     VERIFY_OPTIONS, 1, 1, "verify needs an INSTALLER", "verify takes one INSTALLER", run_verify},
    {"keygen",
     "NAME",
     "NAME",
     "make a key pair: NAME.key (secret, mode 0600, no\n"
     "password) and NAME.pub, in minisign's formats",
     {},
     1,
     1,
     "keygen needs a NAME",
     "keygen takes one NAME",
     run_keygen},
    {"sign", "INSTALLER --key KEY [--detached]", "INSTALLER",
     "sign a built installer file with the secret key KEY;\n"
     "installers trusting NAME.pub then check it",
     SIGN_OPTIONS, 1, 1, "sign needs an INSTALLER", "sign takes one INSTALLER", run_sign},
    {"extract", "INSTALLER DIR [--quiet]", "INSTALLER DIR",
     "decode every file into DIR with its time stamp;\n"
     "exit 1 when a file fails, 2 when one would\n"
     "replace the installer file",
     EXTRACT_OPTIONS, 2, 2, "extract takes INSTALLER and DIR", "extract takes INSTALLER and DIR",
     run_extract},
    {"remove", "INSTALLER --root KORVI_ROOT [--target PATH] [--dry-run] [--json]", "INSTALLER",
     "take back what INSTALLER installed on the machine\n"
     "KORVI_ROOT: each file still as installed, the\n"
     "target when left empty, the desktop objects;\n"
     "exit 0 when everything went, 1 when something\n"
     "was kept (named) or nothing was there, 2 on an\n"
     "error",
     REMOVE_OPTIONS, 1, 1, "remove needs an INSTALLER", "remove takes one INSTALLER", run_remove},
};

}  // namespace

std::span<const Command> command_table() { return COMMANDS; }

// The whole name must match, case included. --help, --version and "help" have no rows, so a caller
// handles them before looking here.
const Command* find_command(std::string_view name) {
  const auto found = std::find_if(std::begin(COMMANDS), std::end(COMMANDS),
                                  [name](const Command& command) { return command.name == name; });
  // Iterators of a plain array are pointers, so found already is the row's address.
  return found != std::end(COMMANDS) ? found : nullptr;
}

}  // namespace korvpack

// The installer's process entry: only the program name is used. The
// stand-in's process entry reads its own options first and asks this
// program for its words in --help, its unattended answers, its log writer
// and the product's name for the host window's title.
#include "app/installation_log.h"
#include "app/installer_run.h"
#include "app/unattended_policy.h"
#include "core/process_records.h"
#include "payload/install_manifest.h"
#include "platform/api/doscalls.h"
#include "platform/api/process_entry.h"

int korvi_program_main(int argc, char* argv[]) {
  const char* programName = argc > 0 ? argv[0] : nullptr;
  DosExit(EXIT_PROCESS, static_cast<ULONG>(korvi::run_installer(programName)));
}

ProgramHelp korvi_program_help() {
  return ProgramHelp{
      "This file is an installer: it carries a program and installs it. It checks\n"
      "itself first, then leads you through its steps: the introduction and the\n"
      "licence, the directory to install into (created when it is missing), the\n"
      "files, and a folder on the desktop with an object for each of them.\n",
      "  0    installed, or left before anything was installed\n"
      "  1    the installer file is damaged, and you chose to stop\n"
      "  2    something was not installed (the messages name it), an unattended run\n"
      "       stopped at a question (the reason is on standard error), or the run\n"
      "       was refused before it began (one line says why: an option, a variable,\n"
      "       the file's signature)\n"
      "  5    the installer file cannot be read\n"
      "  8    not enough memory\n"
      "  255  there was nothing to show the installer on, or its input ended\n"};
}

std::unique_ptr<korvi::platform::Answerer> korvi_program_answerer(
    const korvi::platform::UnattendedRequest& request) {
  return korvi::make_unattended_policy(request);
}

std::unique_ptr<korvi::platform::RunLog> korvi_program_log(std::FILE* file) {
  return korvi::make_installation_log(file);
}

std::string korvi_program_product() {
  const korvi::InstallManifest* manifest = korvi::installManifest;
  if (manifest == nullptr || manifest->titleText == nullptr) return {};
  return manifest->titleText.get();
}

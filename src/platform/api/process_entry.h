// The process entry of the emulated platform. The stand-in's main() reads
// its own options (entry_options.h) and answers --help and --version itself;
// then it computes the program name (the full path of the running executable
// in the path view, e.g. Z:\home\user\tool-setup.exe) and calls the
// program's own entry below with that name alone, as the platform's C run
// time would.
//
// A program that uses this entry defines the five functions below.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace korvi::platform {
class Answerer;  // platform/backend/answerer.h
class RunLog;    // platform/backend/run_log.h
struct UnattendedRequest;
}  // namespace korvi::platform

int korvi_program_main(int argc, char* argv[]);

// The program's own words in --help: `about` says what it is (a paragraph),
// `exitCodes` lists its exit codes (one line each). Both end in a line feed.
struct ProgramHelp {
  const char* about;
  const char* exitCodes;
};
ProgramHelp korvi_program_help();

// The program's answerer for an unattended run (answerer.h).
std::unique_ptr<korvi::platform::Answerer> korvi_program_answerer(
    const korvi::platform::UnattendedRequest& request);

// The program's log writer on `file` (KORVI_LOG, --log; run_log.h).
std::unique_ptr<korvi::platform::RunLog> korvi_program_log(std::FILE* file);

// The product the program installs, in code page 850, for the host window's
// title; empty while it is not known.
std::string korvi_program_product();

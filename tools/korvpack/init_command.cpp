// korvpack init: a manifest written for the files of a folder.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/compiler_quirks.h"
#include "korvpack/command_table.h"
#include "korvpack/host_file.h"
#include "korvpack/manifest_init.h"
#include "korvpack/signal_cleanup.h"
#include "platform/host/host_text.h"

namespace korvpack {
namespace {

// Writes `text` into the FIFO or character device at `path`.
bool write_stream_text(const std::filesystem::path& path, const std::string& text,
                       std::string& error) {
  HostFile output = open_stream_output(path);
  const bool written =
      output && std::fwrite(text.data(), 1, text.size(), output.get()) == text.size();
  const bool closed = output && std::fclose(output.release()) == 0;
  if (written && closed) return true;
  KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
  error = "\"" + path.string() + "\": write failed (" + std::strerror(errno) + ")";
  KORVI_GCC_FALSE_POSITIVE_END
  return false;
}

// Writes `text` to a new file at `path`; with `replace`, over an existing
// one (through a file beside it, renamed into place).
bool write_new_text(const std::filesystem::path& path, const std::string& text, bool replace,
                    std::string& error) {
  TempFile output = replace ? create_temp_beside(path) : TempFile{path, create_new_file(path)};
  if (!output.file) {
    KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
    error = "\"" + path.string() + "\": " +
            (errno == EEXIST && !replace
                 ? "exists; --force replaces it"
                 : "cannot be created (" + std::string(std::strerror(errno)) + ")");
    KORVI_GCC_FALSE_POSITIVE_END
    return false;
  }
  std::optional<SignalCleanup> cleanup;
  if (replace) cleanup.emplace(output.path);
  const bool written = std::fwrite(text.data(), 1, text.size(), output.file.get()) == text.size();
  const bool closed = std::fclose(output.file.release()) == 0;
  std::error_code renamed;
  if (written && closed && replace) std::filesystem::rename(output.path, path, renamed);
  if (!written || !closed || renamed) {
    std::filesystem::remove(output.path, renamed);
    KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
    error = "\"" + path.string() + "\": write failed";
    KORVI_GCC_FALSE_POSITIVE_END
    return false;
  }
  return true;
}

// DIR.manifest beside DIR: "tool/" gives "tool.manifest", "." the
// folder's own name beside it.
std::filesystem::path default_manifest_path(const std::filesystem::path& folder) {
  std::string given = folder.string();
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  const std::filesystem::path trimmed(given);
  if (trimmed.filename() != "." && trimmed.filename() != ".." && trimmed != "/")
    return given + ".manifest";
  return std::filesystem::absolute(trimmed).lexically_normal().parent_path().string() + ".manifest";
}

}  // namespace

ExitStatus run_init(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::filesystem::path folder = arguments.operands[0];
  const bool force = arguments.has("--force");
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    err << "korvpack: \"" << folder.string() << "\": is not a folder\n";
    return ExitStatus::Unusable;
  }
  const std::filesystem::path manifest =
      arguments.value("-o").value_or(default_manifest_path(folder).string());
  // A FIFO or a device is written into, never replaced: --force is no matter there.
  const OutputKind kind = output_kind(manifest);
  if (kind == OutputKind::Refused) {
    err << "korvpack: " << refused_output(manifest) << "\n";
    return ExitStatus::Unusable;
  }
  if (kind == OutputKind::File && !force &&
      std::filesystem::exists(std::filesystem::symlink_status(manifest, error))) {
    err << "korvpack: \"" << manifest.string() << "\": exists; --force replaces it\n";
    return ExitStatus::Unusable;
  }
  const InitResult result = manifest_for_folder(folder, manifest.parent_path());
  for (const std::string& warning : result.warnings)
    err << "korvpack: warning: " << korvi::platform::screen_host_text(warning) << "\n";
  std::string problem;
  if (kind == OutputKind::Stream ? !write_stream_text(manifest, result.text, problem)
                                 : !write_new_text(manifest, result.text, force, problem)) {
    err << "korvpack: " << problem << "\n";
    return ExitStatus::Unusable;
  }
  out << "wrote " << korvi::platform::screen_host_text(manifest.string()) << ": " << result.files
      << " files\n";
  return ExitStatus::Ok;
}

}  // namespace korvpack

// korvpack init: a manifest written for the files of a folder.
#include <cerrno>
#include <cstdio>
#include <optional>

#include "korvpack/command_table.h"
#include "korvpack/host_file.h"
#include "korvpack/manifest_init.h"
#include "korvpack/signal_cleanup.h"
#include "platform/host/host_text.h"

namespace korvpack {
namespace {

// Writes `text` into the FIFO or character device at `path`.
korvi::Problem write_stream_text(const std::filesystem::path& path, const std::string& text) {
  // Nothing is removed when this fails: the FIFO or device was there before the call and stays.
  korvi::Result<HostFile> output = open_stream_output(path);
  if (!output) return output.problem();
  const bool written = std::fwrite(text.data(), 1, text.size(), output->get()) == text.size();
  // The close runs even after a short write, on the released pointer so that HostFile does not
  // close it again. Buffered bytes may fail only at this flush, so both results count.
  const bool closed = std::fclose(output->release()) == 0;
  if (!written || !closed) return korvi::Problem::at(path, "write failed", errno);
  return {};
}

// Writes `text` to a new file at `path`; with `replace`, over an existing
// one (through a file beside it, renamed into place).
korvi::Problem write_new_text(const std::filesystem::path& path, const std::string& text,
                              bool replace) {
  // Both branches give a TempFile, so the writing below is shared. Without `replace` its path is
  // the target itself and no rename follows.
  korvi::Result<TempFile> output = replace ? create_temp_beside(path) : [&path]() {
    korvi::Result<HostFile> file = create_new_file(path);
    if (!file) return korvi::Result<TempFile>(file.problem());
    return korvi::Result<TempFile>(TempFile{path, std::move(*file)});
  }();
  if (!output) return output.problem();
  std::optional<SignalCleanup> cleanup;
  if (replace) cleanup.emplace(output->path);
  const bool written = std::fwrite(text.data(), 1, text.size(), output->file.get()) == text.size();
  const bool closed = std::fclose(output->file.release()) == 0;
  std::error_code renamed;
  // The rename waits for a complete write and close; until then an existing manifest keeps its old
  // content.
  if (written && closed && replace) std::filesystem::rename(output->path, path, renamed);
  if (!written || !closed || renamed) {
    // Takes away the partial output: the file beside the target with `replace`, else the target
    // that this call has just created. `renamed` was tested above and may be overwritten.
    std::filesystem::remove(output->path, renamed);
    return korvi::Problem::at(path, "write failed");
  }
  return {};
}

// DIR.manifest beside DIR: "tool/" gives "tool.manifest", "." the
// folder's own name beside it.
std::filesystem::path default_manifest_path(const std::filesystem::path& folder) {
  // Trailing slashes go, so "tool//" becomes "tool"; a lone "/" keeps its one character.
  std::string given = folder.string();
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  const std::filesystem::path trimmed(given);
  if (trimmed.filename() != "." && trimmed.filename() != ".." && trimmed != "/")
    return given + ".manifest";
  // In /home/a/tool, "." becomes "/home/a/tool/." and then "/home/a/tool/"; parent_path only drops
  // that last slash, which gives "/home/a/tool.manifest". In the same place ".." gives
  // "/home/a.manifest".
  return std::filesystem::absolute(trimmed).lexically_normal().parent_path().string() + ".manifest";
}

}  // namespace

ExitStatus run_init(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  // The caller must have made sure of one operand at least.
  const std::filesystem::path folder = arguments.operands[0];
  const bool force = arguments.has("--force");
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    err << "korvpack: " << korvi::Problem::at(folder, "is not a folder").text() << "\n";
    return ExitStatus::Unusable;
  }
  const std::filesystem::path manifest =
      arguments.value("-o").value_or(default_manifest_path(folder).string());
  // A FIFO or a device is written into, never replaced: --force is no matter there.
  const OutputKind kind = output_kind(manifest);
  if (kind == OutputKind::Refused) {
    err << "korvpack: " << refused_output(manifest).text() << "\n";
    return ExitStatus::Unusable;
  }
  // symlink_status does not follow links, so a link that points nowhere also counts as existing.
  // Testing here refuses before the folder is read.
  if (kind == OutputKind::File && !force &&
      std::filesystem::exists(std::filesystem::symlink_status(manifest, error))) {
    err << "korvpack: " << korvi::Problem::at(manifest, "exists; --force replaces it").text()
        << "\n";
    return ExitStatus::Unusable;
  }
  // The second argument is the manifest's own folder: "out" for "out/tool.manifest", an empty path
  // for a bare "tool.manifest".
  const InitResult result = manifest_for_folder(folder, manifest.parent_path());
  // Warnings stop nothing: the manifest is still written and the exit status stays Ok.
  for (const std::string& warning : result.warnings)
    err << "korvpack: warning: " << korvi::platform::screen_host_text(warning) << "\n";
  if (const korvi::Problem problem = kind == OutputKind::Stream
                                         ? write_stream_text(manifest, result.text)
                                         : write_new_text(manifest, result.text, force)) {
    err << "korvpack: " << problem.text() << "\n";
    return ExitStatus::Unusable;
  }
  out << "wrote " << korvi::platform::screen_host_text(manifest.string()) << ": " << result.files
      << " files\n";
  return ExitStatus::Ok;
}

}  // namespace korvpack

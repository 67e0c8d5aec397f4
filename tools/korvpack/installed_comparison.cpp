/*
 * Answers whether what an installer put on a machine is still there, for files and for desktop
 * objects. A file is compared while it is being decoded, block by block, so the decoded data is
 * never held whole; the object search works on a list the caller has already read.
 */
#include "korvpack/installed_comparison.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "payload/object_identifiers.h"
#include "extract/deflate/decoder.h"
#include "korvpack/host_file.h"

namespace korvpack {

namespace fs = std::filesystem;
namespace deflate = korvi::deflate;

namespace {

constexpr char FIRST_VARIANT = 'A';
constexpr char LAST_VARIANT = 'Y';  // the installer's last, unchecked variant

// Compares decoded bytes with an installed file as they come, and stops
// the stream at the first bytes that differ.
class InstalledComparison {
 public:
  // Borrows the stream: the caller keeps it open, at its start, for as long as the comparison is
  // used.
  explicit InstalledComparison(std::FILE* installed) : installed_(installed) {}

  bool take(const unsigned char* bytes, std::size_t size) {
    if (buffer_.size() < size) buffer_.resize(size);
    // A short read means the installed file ends too early and counts as a difference.
    same_ = std::fread(buffer_.data(), 1, size, installed_) == size &&
            std::memcmp(buffer_.data(), bytes, size) == 0;
    return same_;
  }

  // After the stream decoded whole: true when nothing of the file is left over.
  bool ends_with_the_stream() const {
    // A longer installed file matches in every block and is caught only here. ferror tells a
    // failed read from a real end, as fgetc gives EOF for both.
    return same_ && std::fgetc(installed_) == EOF && std::ferror(installed_) == 0;
  }

 private:
  std::FILE* installed_;
  std::vector<unsigned char> buffer_;
  bool same_ = true;
};

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool same_as_decoded(EntryDecoder& decoder, const DecodedFiles& decoded, const FileEntry& entry,
                     const fs::path& host) {
  const FileEntry* source = decoded.file_at(entry);
  // No decoded source or no readable installed file counts as "not the same", not as an error of
  // its own.
  if (source == nullptr) return false;
  const HostFile installed(std::fopen(host.c_str(), "rb"));
  if (!installed) return false;
  InstalledComparison comparison(installed.get());
  const deflate::DecodeResult result =
      decoder.decode(*source, [&comparison](const unsigned char* bytes, std::size_t size) {
        return comparison.take(bytes, size);
      });
  return result == deflate::DecodeResult::Ok && comparison.ends_with_the_stream();
}

const object_store::StoredObject* changed_entry_object_in(
    const std::vector<object_store::StoredObject>& objects, const std::vector<HOBJECT>& taken,
    const FileEntry& entry, const std::string& folderId, const std::string& targetPath) {
  // The entry must have a name; it is dereferenced unchecked. `targetPath` has to bring its own
  // final separator, since the name is joined straight to it.
  const std::string base = korvi::shortcut_object_id(entry.name->c_str());
  const std::string file = upper(targetPath + *entry.name);
  // The pass before 'A' stands for the identifier without a variant, so 26 identifiers are tried,
  // and an earlier one wins over the order of `objects`.
  for (char variant = FIRST_VARIANT - 1; variant <= LAST_VARIANT; ++variant) {
    const std::string id = variant < FIRST_VARIANT ? base : korvi::object_id_variant(base, variant);
    for (const object_store::StoredObject& object : objects) {
      if (object.location == folderId && object.objectId == id &&
          std::find(taken.begin(), taken.end(), object.handle) == taken.end() &&
          upper(object.setup).find(file) != std::string::npos)
        return &object;
    }
  }
  return nullptr;
}

}  // namespace korvpack

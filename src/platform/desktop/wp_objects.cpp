// WinCreateObject and WinQueryObject on the object store, with their
// transcript lines and the create-object fault.
#include <optional>
#include <string>

#include "platform/harness/fault_injection.h"
#include "platform/desktop/object_store.h"
#include "platform/api/pmwp.h"
#include "platform/harness/transcript.h"

namespace {

// Constructing a std::string from a null pointer is undefined, so null becomes empty text here;
// the transcript lines rely on it for calls with null arguments.
std::string text_of(PCSZ text) { return text == nullptr ? std::string() : std::string(text); }

// Flags other than the three the platform knows make the call fail.
std::optional<object_store::IfExists> if_exists_of(ULONG flags) {
  // The whole value is compared, so one of these flags combined with any other bit also ends in
  // the default case.
  switch (flags) {
    case CO_FAILIFEXISTS: return object_store::IfExists::Fail;
    case CO_REPLACEIFEXISTS: return object_store::IfExists::Replace;
    case CO_UPDATEIFEXISTS: return object_store::IfExists::Update;
    default: return std::nullopt;
  }
}

HOBJECT create(PCSZ className, PCSZ title, PCSZ setup, PCSZ location, ULONG flags) {
  std::optional<object_store::IfExists> ifExists = if_exists_of(flags);
  // Asked before the arguments are checked, so a call with a null class name or unknown flags
  // consults the fault too.
  if (fault_injection::next_create_object_fails()) return 0;
  if (className == nullptr || location == nullptr || !ifExists) return 0;
  return object_store::create_object(
      {text_of(className), text_of(title), text_of(setup), text_of(location), *ifExists});
}

}  // namespace

HOBJECT WinCreateObject(PCSZ className, PCSZ title, PCSZ setup, PCSZ location, ULONG flags) {
  HOBJECT handle = create(className, title, setup, location, flags);
  // Written after the attempt because the line carries the handle; a failed creation is recorded
  // as well, with handle 0.
  transcript_line({"object", transcript_number(handle), text_of(className), text_of(location),
                   text_of(title), text_of(setup)});
  return handle;
}

HOBJECT WinQueryObject(PCSZ objectId) {
  // A null identifier never reaches the store and gives 0.
  HOBJECT handle = objectId == nullptr ? 0 : object_store::query_object(objectId);
  transcript_line({"query", text_of(objectId), transcript_number(handle)});
  return handle;
}

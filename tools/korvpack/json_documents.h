// The documents `--json` writes in place of korvpack's lines: one JSON
// object on standard output, texts in UTF-8 (the installer's code page 850
// converted), names of fields as the README lists them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "korvpack/installer_file.h"
#include "korvpack/installer_signing.h"
#include "korvpack/package_removal.h"
#include "korvpack/package_verification.h"

namespace korvpack {

// A text of the payload (code page 850) in UTF-8.
std::string utf8_of(std::string_view cp850);

nlohmann::json trailer_json(const korvi::payload::TrailerReport& report);
nlohmann::json signature_json(const SignatureSummary& summary);
// `records` in file order.
nlohmann::json listing_json(const std::string& path, std::uint64_t length,
                            const PayloadContents& contents,
                            const std::vector<ListedRecord>& records,
                            const korvi::payload::TrailerReport& check);

// `outcome`: "all-removed", "something-kept" or "failed".
nlohmann::json removal_json(const std::string& installer, bool dryRun, const std::string& outcome,
                            const std::string& target, const std::vector<RemovedItem>& items);

nlohmann::json verification_json(const std::string& installer, const Verification& verification);

}  // namespace korvpack

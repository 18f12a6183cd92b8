// The release info file's reader and writer. See upInfoFile.h; the format is described in
// docs/info-file.md.
#include "updater/upInfoFile.h"

#include <algorithm>
#include <stdexcept>

#include "updater/upUrlDate.h"

namespace ts::updater {

AnsiString ReadInfoValue(std::string_view infoText, std::string_view name, bool braced) {
  const std::string marker = "#" + AsciiLower(name) + "=" + (braced ? "{" : "");
  const std::string lower = AsciiLower(infoText);
  const auto at = lower.find(marker);
  if (at == std::string::npos) return {};
  const std::string_view rest = infoText.substr(at + marker.size());
  size_t end = 0;
  if (braced) {
    end = rest.find('}');
  } else {
    end = std::find_if(rest.begin(), rest.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32; }) -
          rest.begin();
  }
  return std::string(rest.substr(0, end));
}

std::optional<long long> ReadDecimal(std::string_view s) {
  if (s.empty() || s.size() > 18) return std::nullopt;
  size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  long long v = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
    v = v * 10 + (s[k] - '0');
  }
  return s[0] == '-' ? -v : v;
}

std::vector<ReleaseFile> CollectReleaseFiles(std::string_view infoText) {
  std::vector<ReleaseFile> files;
  auto take = [&](const std::string& suffix) {
    AnsiString url = ReadInfoValue(infoText, info_key::kUrl + suffix, false);
    if (url.empty()) return false;
    std::optional<uint64_t> size;
    const AnsiString sizeText = ReadInfoValue(infoText, info_key::kSize + suffix, false);
    if (const auto n = ReadDecimal(sizeText); n && *n >= 0 && sizeText[0] != '+') {
      size = static_cast<uint64_t>(*n);
    }
    files.push_back(
        {std::move(url), ReadInfoValue(infoText, info_key::kHash + suffix, false), size});
    return true;
  };
  take("");
  take("0");
  for (size_t n = files.size() + 1; files.size() < kMaxReleaseFiles; ++n) {
    if (!take(std::to_string(n))) break;
  }
  return files;
}

AnsiString WriteInfoText(const ReleaseInfo& info) {
  if (info.message && info.message->find('}') != std::string::npos)
    throw std::invalid_argument("the message may not contain '}'");
  if (info.files.size() > kMaxReleaseFiles)
    throw std::invalid_argument("a release may hold at most " + std::to_string(kMaxReleaseFiles) +
                                " files");
  AnsiString text;
  auto line = [&](const std::string& key, const std::string& value) {
    text += "#" + key + "=" + value + "\r\n";
  };
  line(info_key::kVersion, info.version);
  if (info.message) line(info_key::kMessage, "{" + *info.message + "}");
  if (info.method) line(info_key::kMethod, *info.method);
  for (size_t i = 0; i < info.files.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const ReleaseFile& file = info.files[i];
    line(info_key::kUrl + n, file.url);
    if (!file.sha256.empty()) line(info_key::kHash + n, file.sha256);
    if (file.size) line(info_key::kSize + n, std::to_string(*file.size));
  }
  // The reader finds the first marker of a key anywhere in the text and cuts plain values at a
  // control character: a value that holds either would be read back as something else.
  const bool readsBack =
      ReadInfoValue(text, info_key::kVersion, false) == info.version &&
      (!info.message || ReadInfoValue(text, info_key::kMessage, true) == *info.message) &&
      (!info.method || ReadInfoValue(text, info_key::kMethod, false) == *info.method) &&
      CollectReleaseFiles(text) == info.files;
  if (!readsBack)
    throw std::invalid_argument(
        "a value holds a control character or another key's marker (#key=) and would not be "
        "read back as given");
  return text;
}

}  // namespace ts::updater

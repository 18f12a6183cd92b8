// Template files: the binary container that holds a template's XML, enciphered with the
// template cipher, followed by its JPEG background picture. The container is described in
// docs/template-file.md; its constants are here, with the matching encoder and decoder.
//
// Threading: no shared state besides reading the environment; one template per thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "template/model.h"
#include "template/template_errors.h"

namespace pagina {

// Key marker of a file enciphered with the default template key (an even value).
inline constexpr int32_t kDefaultKeyMarker = 123434;
// Key marker of a file enciphered with a caller's key (any odd value means this).
inline constexpr int32_t kCallerKeyMarker = 1234123;

// The built-in default template key. Only its first 8 bytes key the cipher.
inline constexpr std::string_view kBuiltInTemplateKey = "5F1B6A27-3D04-4E71-B9C6-0A8F2E5D7C13";

// Name of the environment variable that sets a site key (for sites that replace the built-in
// key); when it is unset or empty the built-in key applies.
inline constexpr const char* kTemplateKeyVariable = "PAGINA_TEMPLATE_KEY";

// The site key: $PAGINA_TEMPLATE_KEY when set and not empty, else empty (no site key).
std::string SiteTemplateKey();

// The marker and key a file is saved with: the built-in key under kDefaultKeyMarker, or,
// where a site key is set, the site key under kCallerKeyMarker (so such files are told apart
// from standard ones, which stay readable everywhere).
struct TemplateSaveKey {
  int32_t Marker = kDefaultKeyMarker;
  std::string Key;
};
TemplateSaveKey SaveKeyInForce();

// The parts of a container as stored, before deciphering.
struct TTemplateContainer {
  int32_t Marker = kDefaultKeyMarker;
  std::string CipherXml;  // N bytes, N a multiple of 8
  std::vector<uint8_t> Jpeg;
};

// Splits the bytes of a template file into its parts. Throws TemplateUnreadableError when the
// bytes are too short for a header, or a length is negative, not a multiple of 8 (the XML
// block), or runs past the end. Bytes after the picture block are ignored.
TTemplateContainer ParseTemplateContainer(std::span<const uint8_t> bytes);

// Joins the parts into the bytes of a template file.
std::vector<uint8_t> BuildTemplateContainer(const TTemplateContainer& container);

// The XML block of a container deciphered, and whether it reads as a template.
struct DecipheredXml {
  std::string Text;     // under the key that reads; when none does, under the first key tried
  std::string Problem;  // empty when Text reads as a template; else one sentence naming the
                        // keys tried (or that no key was given) and why the text does not read
};

// Deciphers the XML block, trying the keys the marker allows in this order: an even marker,
// the built-in key, then the site key (files saved under a site key before such files were
// marked); an odd marker, `callerKey` when not empty, then the site key.
DecipheredXml DecipherTemplateXml(const TTemplateContainer& container, std::string_view callerKey);

// Step run after a load has filled the template completely: the printer set-up and layout
// surface of the render layer. Whatever it throws reaches the caller of the load unchanged.
using PrepareLayoutHook = std::function<void(TTemplate&)>;

// Loads the bytes of a template file into an empty template: splits the container,
// deciphers the XML block (DecipherTemplateXml with `key`), reads the XML, verifies and decodes the
// JPEG block into the picture, then calls `prepareLayout` if one is given. Throws
// TemplateUnreadableError (template untouched) for a bad container and TemplateDamagedError when
// the content cannot be fully understood; the template then keeps everything read before the
// failure and the later steps (picture, hook) are skipped.
void LoadTemplateBytes(TTemplate& tmpl, std::span<const uint8_t> bytes, std::string_view key,
                       const PrepareLayoutHook& prepareLayout = {});

// The largest template file read (a template with its picture is a few megabytes).
inline constexpr size_t kMaxTemplateFileBytes = size_t{256} << 20;

// Reads the file whole and loads it as LoadTemplateBytes does. A file that cannot be opened
// or read, or is larger than kMaxTemplateFileBytes, throws TemplateUnreadableError, and so
// does one whose header is no template file's (ReadTemplateMarker), with the message
// "FILE is not a template file.".
void LoadTemplateFile(TTemplate& tmpl, const std::string& fileName, std::string_view key,
                      const PrepareLayoutHook& prepareLayout = {});

// The key marker of the template file `fileName`, read from its header without reading the
// rest: whether the file needs a caller's key (an odd marker) can be told before asking for
// one. Throws TemplateUnreadableError when the file cannot be opened or is not a regular
// file, and "FILE is not a template file." when its first 8 bytes are not a template file's
// header (a marker and an XML block length that is not negative, a multiple of 8 and
// inside the file), as a CSV file's or a picture's are not.
int32_t ReadTemplateMarker(const std::string& fileName);

// The bytes SaveTemplateFile writes: the marker and the XML enciphered under the key of
// SaveKeyInForce(), the picture's JPEG bytes as they were loaded. Throws TemplateSaveError when
// the template has no picture.
std::vector<uint8_t> BuildTemplateFile(const TTemplate& tmpl);

// Writes the template to a file. The key is accepted and not used: every saved file carries
// the marker and key of SaveKeyInForce(). The bytes replace the file's content through
// ts::ReplaceFileContents (temporary file, flush, rename, flush of the folder; a symbolic
// link's target is written, its permission bits kept), so the previous file survives any
// failure. Throws TemplateSaveError (no picture, folder not writable, disk full); the target
// is then unchanged and no temporary file is left.
void SaveTemplateFile(const TTemplate& tmpl, const std::string& fileName,
                      std::string_view key = {});

}  // namespace pagina

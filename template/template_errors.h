// The exceptions of template files. Every failure of reading or writing a template file is a
// TemplateFileError; callers that need to tell the cases apart catch the derived types:
//
//   TemplateFileError            any failure of a template file operation
//   +- TemplateUnreadableError   the file cannot be opened, or its header announces lengths
//   |                            that are negative, not whole cipher blocks, or run past the
//   |                            end of the file; the template was not touched
//   +- TemplateDamagedError      the container was read but its content could not be fully
//   |                            understood (wrong key, damaged block, bad XML, a missing
//   |                            attribute, a bad number, a bad JPEG); the template keeps
//   |                            everything read before the failure
//   +- TemplateSaveError         a save failed; the previous file, if any, is unchanged
//
// The message of each is one sentence for a user. Thread-safe (plain values).
#pragma once

#include <stdexcept>
#include <string>

namespace pagina {

class TemplateFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TemplateUnreadableError : public TemplateFileError {
 public:
  using TemplateFileError::TemplateFileError;
};

class TemplateDamagedError : public TemplateFileError {
 public:
  using TemplateFileError::TemplateFileError;
};

class TemplateSaveError : public TemplateFileError {
 public:
  using TemplateFileError::TemplateFileError;
};

}  // namespace pagina

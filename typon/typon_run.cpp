#include "typon_run.h"

#include <cstdio>
#include <cstring>

#include "exit_status.h"
#include "platform/platform.h"
#include "prompts.h"
#include "typon_texts.h"

namespace {

// Writes the failure line for `name` after what was printed before it.
void reportDocumentFailure(DocumentPrinter& printer, const char* name) {
  noteFailure();
  uint16_t code = currentError();
  printer.flush();
  setCurrentError(code);
  reportFailure(name);
}

// The title is host text: the name is shown as the host spells it, never
// taken for code page 437.
void writeTitle(DocumentPrinter& printer, const char* name) {
  printer.flush();
  printf(typon::kTitle, shownName(name, stdout).c_str());
}

}  // namespace

int printDocuments(const char* const* operands, int count, const TyponSettings& settings) {
  StreamSink sink(stdout);
  DocumentPrinter printer(settings, sink);
  for (int i = 0; i < count; ++i) {
    const char* name = operands[i];
    bool standardInput = std::strcmp(name, "-") == 0;
    FILE* document = standardInput ? stdin : openShared(name, "rb,dwr");
    if (document == nullptr) {
      reportDocumentFailure(printer, name);
      continue;
    }
    if (settings.showTitles) writeTitle(printer, name);
    StreamSource source(document);
    bool read = printer.printDocument(source);
    if (!read) reportDocumentFailure(printer, name);
    if (!standardInput) fclose(document);
  }
  // A run whose output was lost (a full disk) must not end as a success: a
  // failed write leaves standard output's error flag set for the check.
  printer.flush();
  return finishStandardOutput() ? 0 : 1;
}

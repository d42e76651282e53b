// Printing Protext documents as pages of plain text: stored commands, page
// headers and footers, margins, empty lines that fill each page, form feeds,
// and the attributes as ANSI control sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "line_buffer.h"
#include "protext_document.h"
#include "protext_lines.h"
#include "typon_render.h"

// TYPON's settings (0 or 1), set once by the options.
struct TyponSettings {
  int16_t ansiOutput = 1;  // write ANSI attribute sequences
  int16_t showTitles = 0;  // a title line before each document
  int16_t formFeeds = 1;   // a form feed after each page
  int16_t showSpaces = 0;  // view switch s
  int16_t showTabs = 0;    // view switch t
  int16_t showCodes = 0;   // view switch v
};

// Where printed bytes go.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Takes `length` bytes. Returns false when they could not be written.
  virtual bool write(const char* bytes, size_t length) = 0;
};

// An open stream: code page 437 text on a UTF-8 terminal is shown as its
// glyphs; to a file or a pipe every byte stays as printed.
class StreamSink : public OutputSink {
 public:
  explicit StreamSink(FILE* stream) : stream_(stream) {}
  bool write(const char* bytes, size_t length) override;

 private:
  FILE* stream_;
};

// Prints documents one after another to one sink.
class DocumentPrinter {
 public:
  DocumentPrinter(const TyponSettings& settings, OutputSink& sink);
  ~DocumentPrinter();
  DocumentPrinter(const DocumentPrinter&) = delete;
  DocumentPrinter& operator=(const DocumentPrinter&) = delete;

  // Prints a whole document from its defaults to its last page's footer.
  // Returns false when reading stopped on a read error (current error
  // number set); what was read is printed.
  bool printDocument(ByteSource& source);

  // Hands everything printed so far to the sink. Returns false when the sink
  // failed now or before.
  bool flush();

 private:
  void resetDocument();
  void storedCommand(const uint8_t* line, size_t length);
  void textLine(const uint8_t* line, size_t length);
  void centredLine(const uint8_t* line, size_t length);
  void echoUnrecognised(const uint8_t* line, size_t length);
  void bodyLine(const LineBuffer& buffer, int indent);
  void finishPage();
  void pageHeader();
  void pageFooter();
  void pageText(const PageText& text, uint8_t& attribute);
  void outputLine(const LineBuffer& buffer);
  void emptyLines(long count);
  void blanks(long count);
  void put(char byte) { out_.push_back(byte); }
  void attributeSequence(uint8_t attribute);
  void flushIfFull();

  const TyponSettings& settings_;
  ViewSwitches view_;
  OutputSink& sink_;
  std::string out_;
  bool sinkFailed_ = false;

  // The document's state.
  PageLayout layout_;
  Ruler ruler_;
  PageTexts texts_;
  uint8_t carriedAttribute_ = 0;
  uint32_t pageNumber_ = 1;
  long lineOnPage_ = 0;
  LineBuffer buffer_;      // a text or centred line
  LineBuffer pageBuffer_;  // a header or footer line, written in the middle of a text line
};

/*
 * Turns Protext documents into pages of plain text. printDocument resets the per-document state
 * and sends each line that starts with '>' to storedCommand and every other line to textLine; both
 * kinds of body line go through bodyLine, which writes the page header before the first line of a
 * page and the footer once the layout's body line count is reached. All output collects in out_
 * and is handed to the sink after any line that brings it to kFlushSize or more, on flush and on
 * destruction. Headers and footers render into pageBuffer_, so ruler, view switches and attributes
 * of the body line in buffer_ are untouched by them.
 */
#include "page_printer.h"

#include <algorithm>
#include <cstring>

#include "code_page_437.h"
#include "platform/platform.h"

namespace {

// Output is handed to the sink in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

constexpr char kEscape = 27;
constexpr char kFormFeed = 12;

// The ANSI sequence of each attribute bit, in the order they are written.
struct AttributeSequence {
  uint8_t bit;
  const char* text;
};
constexpr AttributeSequence kAttributeSequences[] = {
    {kBold, "[1m"}, {kItalic, "[2m"}, {kUnderline, "[4m"}, {kReverse, "[7m"}};
constexpr char kResetSequence[] = "[0m";

}  // namespace

bool StreamSink::write(const char* bytes, size_t length) {
  if (writeCp437(stream_, bytes, length) == length) return true;
  setErrorFromErrno();
  return false;
}

DocumentPrinter::DocumentPrinter(const TyponSettings& settings, OutputSink& sink)
    : settings_(settings), sink_(sink) {
  view_.showSpaces = settings.showSpaces != 0;
  view_.showTabs = settings.showTabs != 0;
  view_.showCodes = settings.showCodes != 0;
  // flushIfFull runs only after a whole line has been appended, so out_ is reserved with room past
  // kFlushSize for the line that crosses it.
  out_.reserve(kFlushSize + 2 * LineBuffer::kCapacity * 16);
}

DocumentPrinter::~DocumentPrinter() { flush(); }

bool DocumentPrinter::flush() {
  // After a failed write, sinkFailed_ stays set and later output is cleared without calling the
  // sink again.
  if (!out_.empty() && !sinkFailed_) sinkFailed_ = !sink_.write(out_.data(), out_.size());
  out_.clear();
  return !sinkFailed_;
}

void DocumentPrinter::flushIfFull() {
  if (out_.size() >= kFlushSize) flush();
}

void DocumentPrinter::resetDocument() {
  // Resetting here lets one printer print several documents without carrying a ruler, page texts,
  // attribute or page number from one into the next.
  layout_ = PageLayout();
  ruler_ = Ruler();
  texts_ = PageTexts();
  carriedAttribute_ = 0;
  pageNumber_ = 1;
  lineOnPage_ = 0;
}

bool DocumentPrinter::printDocument(ByteSource& source) {
  resetDocument();
  ProtextLineReader reader(source);
  const uint8_t* line;
  size_t length;
  while (reader.next(line, length)) {
    if (line[0] == '>') {
      storedCommand(line, length);
    } else {
      textLine(line, length);
    }
    flushIfFull();
  }
  // Pads and closes the last page; a document that put no line on a page prints nothing here.
  finishPage();
  return !reader.failed();
}

void DocumentPrinter::storedCommand(const uint8_t* line, size_t length) {
  CommandKind kind = classifyCommand(line, length);
  switch (kind) {
    case CommandKind::kIgnored:
    case CommandKind::kComment: return;
    case CommandKind::kPageBreak: finishPage(); return;
    case CommandKind::kCentre: centredLine(line, length); return;
    case CommandKind::kHeader:
      if (!setPageText(line, length, ruler_, texts_.headers)) echoUnrecognised(line, length);
      return;
    case CommandKind::kFooter:
      if (!setPageText(line, length, ruler_, texts_.footers)) echoUnrecognised(line, length);
      return;
    case CommandKind::kRuler: ruler_ = Ruler(line, length); return;
    case CommandKind::kOtherMargin:
    case CommandKind::kUnrecognised: echoUnrecognised(line, length); return;
    default: applyLayoutCommand(kind, line, length, layout_); return;
  }
}

void DocumentPrinter::echoUnrecognised(const uint8_t* line, size_t length) {
  // The echo is the text of "?%.*s\n": it ends at a zero byte of the line.
  const char* text = reinterpret_cast<const char*>(line) + 1;
  // Only the bytes after '>' are echoed, up to the first zero byte: the line ">XX\0ab" gives
  // "?XX\n".
  const void* zero = std::memchr(text, 0, length - 1);
  put('?');
  out_.append(text, zero ? size_t(static_cast<const char*>(zero) - text) : length - 1);
  put('\n');
}

void DocumentPrinter::textLine(const uint8_t* line, size_t length) {
  // An attribute still on at the end of a text line carries into the next text line.
  buffer_.attribute = carriedAttribute_;
  renderLine(line, length, RenderContext{ruler_, view_}, buffer_);
  carriedAttribute_ = buffer_.attribute;
  bodyLine(buffer_, 0);
}

void DocumentPrinter::centredLine(const uint8_t* line, size_t length) {
  // A centred line starts with no attribute and, unlike textLine, does not pass its attribute on.
  buffer_.attribute = 0;
  renderLine(line + 3, length - 3, RenderContext{ruler_, view_}, buffer_);
  buffer_.trimBlanks();
  const std::vector<uint8_t>& ruler = ruler_.bytes();
  auto firstL = std::find(ruler.begin(), ruler.end(), 'L');
  // Centring spans the first 'L' (else column 0) to the last 'R' after it (else the ruler's last
  // column): with 80 columns, neither letter and 20 bytes, the indent is 0 + (79 - 0 + 1 - 20) / 2
  // = 30. Text wider than the span gives a negative indent, which blanks ignores.
  long left = firstL == ruler.end() ? 0 : long(firstL - ruler.begin());
  long right = long(ruler.size()) - 1;
  for (long i = right; i > left; --i) {
    if (ruler[size_t(i)] == 'R') {
      right = i;
      break;
    }
  }
  // A signed division that truncates towards zero, as in C.
  long indent = left + (right - left + 1 - long(buffer_.length())) / 2;
  bodyLine(buffer_, int(indent));
}

void DocumentPrinter::bodyLine(const LineBuffer& buffer, int indent) {
  if (lineOnPage_ == 0) pageHeader();
  blanks(indent);
  outputLine(buffer);
  // At or beyond: a page length shortened in the middle of a page still ends
  // that page with this line.
  if (++lineOnPage_ >= layout_.bodyLines()) pageFooter();
}

void DocumentPrinter::finishPage() {
  if (lineOnPage_ <= 0) return;
  long body = layout_.bodyLines();
  // When the page length was cut below lineOnPage_, no empty lines are added and the footer
  // follows at once.
  if (lineOnPage_ < body) emptyLines(body - lineOnPage_);
  lineOnPage_ = body;
  pageFooter();
}

void DocumentPrinter::pageText(const PageText& text, uint8_t& attribute) {
  if (!text.isSet) {
    put('\n');
    return;
  }
  pageBuffer_.attribute = attribute;
  RenderContext context{text.ruler, view_, true, pageNumber_};
  renderLine(text.text.data(), text.text.size(), context, pageBuffer_);
  attribute = pageBuffer_.attribute;
  outputLine(pageBuffer_);
}

void DocumentPrinter::pageHeader() {
  emptyLines(layout_.topLines());
  // Header lines beyond the nine slots are empty lines.
  int count = layout_.headerCount();
  // With 12 header lines, the 9 slots are printed and 3 empty lines follow; the header's attribute
  // carries from one slot to the next.
  int slots = std::min(count, kPageTextSlots);
  uint8_t attribute = 0;
  for (int i = 0; i < slots; ++i) pageText(texts_.headers[i], attribute);
  emptyLines(count - slots);
}

void DocumentPrinter::pageFooter() {
  // Footer slot 0 is the last footer line; lines beyond the nine slots are
  // empty lines, at the top of the footer.
  int count = layout_.footerCount();
  int slots = std::min(count, kPageTextSlots);
  emptyLines(count - slots);
  uint8_t attribute = 0;
  // Slots run from high to low so that slot 0 comes out as the bottom footer line.
  for (int i = slots - 1; i >= 0; --i) pageText(texts_.footers[i], attribute);
  emptyLines(layout_.bottomLines());
  if (settings_.formFeeds) put(kFormFeed);
  // The page number advances only after the footer was rendered, so the footer shows the page it
  // closes.
  ++pageNumber_;
  lineOnPage_ = 0;
}

void DocumentPrinter::emptyLines(long count) {
  // Pages can be long: hand the lines over in pieces.
  while (count > 0) {
    long now = std::min<long>(count, kFlushSize);
    out_.append(size_t(now), '\n');
    count -= now;
    // Flushing between pieces keeps out_ near kFlushSize even for very long pages.
    flushIfFull();
  }
}

void DocumentPrinter::blanks(long count) {
  if (count > 0) out_.append(size_t(count), ' ');
}

void DocumentPrinter::attributeSequence(uint8_t attribute) {
  put(kEscape);
  out_.append(kResetSequence);
  for (const AttributeSequence& sequence : kAttributeSequences) {
    if (attribute & sequence.bit) {
      put(kEscape);
      out_.append(sequence.text);
    }
  }
}

void DocumentPrinter::outputLine(const LineBuffer& buffer) {
  blanks(layout_.leftMargin(pageNumber_));
  const char* bytes = reinterpret_cast<const char*>(buffer.bytes());
  size_t length = buffer.length();
  if (!settings_.ansiOutput) {
    out_.append(bytes, length);
  } else {
    const uint8_t* attributes = buffer.attributes();
    uint8_t previous = 0;
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
      // A sequence is written only where the attribute changes, and each starts with a reset so
      // that bits turned off are cleared: attributes 0,1,1,0 on "abcd" give "a", ESC[0m ESC[1m,
      // "bc", ESC[0m, "d".
      if (attributes[i] == previous) continue;
      out_.append(bytes + start, i - start);
      start = i;
      attributeSequence(attributes[i]);
      previous = attributes[i];
    }
    out_.append(bytes + start, length - start);
    // A final reset is written only when the last byte had an attribute, so the terminal is not
    // left bold or reversed after the line.
    if (previous != 0) {
      put(kEscape);
      out_.append(kResetSequence);
    }
  }
  put('\n');
}

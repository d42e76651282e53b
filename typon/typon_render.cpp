#include "typon_render.h"

namespace {

// Fill and marks of the view switches, as code page 437 glyphs.
constexpr uint8_t kShownTab = 16;           // right-pointing triangle
constexpr uint8_t kShownLineEnd[] = {17, 217};  // left-pointing triangle, corner
constexpr uint8_t kShownSoftSpace = 250;    // small centred dot
constexpr uint8_t kShownHardSpace = 22;     // short thick bar
constexpr uint8_t kShownHardHyphen = 169;   // reversed not sign
constexpr uint8_t kSuperscriptN = 252;

// Codes that always print their own byte, taking no column.
constexpr bool printsItself(uint8_t code) {
  return code == 138 || code == 141 || code == 143 || (code >= 148 && code <= 223) || code >= 250;
}

// The byte that show codes prints for a hidden code.
constexpr uint8_t shownCode(uint8_t code) {
  if (code < 128) return code;
  if (code <= 137) return uint8_t('0' + code - 128);
  if (code == 139) return '[';
  if (code == 140) return ']';
  if (code == 142) return '-';
  if (code == 224) return '@';
  return uint8_t(code - 128);  // 225 to 249: 'a' to 'y'
}

void appendPageNumber(uint32_t number, LineBuffer& buffer) {
  if (number >= 100) buffer.append(uint8_t('0' + number / 100 % 10), true);
  if (number >= 10) buffer.append(uint8_t('0' + number / 10 % 10), true);
  buffer.append(uint8_t('0' + number % 10), true);
}

void renderLineEnd(uint8_t byte, const ViewSwitches& view, LineBuffer& buffer) {
  buffer.endAlignment();
  if (buffer.softHyphen) {
    buffer.append('-', true);
    buffer.softHyphen = false;
  }
  if (view.showTabs && byte == kHardLineEnd) {
    for (uint8_t mark : kShownLineEnd) buffer.append(mark, false);
  }
}

// Appends what control code `code` shows and does. The spaces, the hard
// hyphen and superscript n always print and count; show codes leaves the
// spaces to show spaces, so with both switches on they show as glyphs.
void renderControlCode(uint8_t code, const ViewSwitches& view, LineBuffer& buffer) {
  switch (code) {
    case 144: buffer.append(view.showSpaces ? kShownSoftSpace : ' ', true); return;
    case 145: buffer.append(view.showSpaces ? kShownHardSpace : ' ', true); return;
    case 146: buffer.append(view.showCodes ? kShownHardHyphen : '-', true); return;
    case 147: buffer.append(kSuperscriptN, true); return;
    default: break;
  }
  if (printsItself(code)) {
    buffer.append(code, false);
    return;
  }
  if (view.showCodes) {
    buffer.appendReverse(shownCode(code));
    return;
  }
  switch (code) {
    case 142: buffer.softHyphen = true; break;
    case 226: buffer.attribute ^= kBold; break;
    case 233: buffer.attribute ^= kItalic; break;
    case 245: buffer.attribute ^= kUnderline; break;
    default: break;  // hidden codes print nothing
  }
}

}  // namespace

void renderLine(const uint8_t* bytes, size_t length, const RenderContext& context, LineBuffer& buffer) {
  buffer.clear();
  const ViewSwitches& view = context.view;
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = bytes[i];
    switch (byte) {
      case kControlCodePrefix:
        // A prefix that ends the line has no code and is ignored.
        if (i + 1 < length) renderControlCode(bytes[++i], view, buffer);
        break;
      case '\t': buffer.tab(context.ruler, view.showTabs ? kShownTab : ' '); break;
      case kHardLineEnd:
      case kSoftLineEnd: renderLineEnd(byte, view, buffer); break;
      case '\r': buffer.endAlignment(); break;
      case '%':
        if (context.pageText) {
          appendPageNumber(context.pageNumber, buffer);
          break;
        }
        [[fallthrough]];
      default:
        if (byte == '.' && buffer.decimalAlignmentPending()) buffer.endAlignment();
        buffer.append(byte, true);
        buffer.softHyphen = false;
        break;
    }
  }
}

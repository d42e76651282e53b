// Rendering a line of a Protext document into a LineBuffer: ordinary bytes,
// tabs, control codes under the view switches, line ends with the soft
// hyphen, and the page number in header and footer texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "line_buffer.h"
#include "protext_document.h"

// The byte that introduces a control code.
constexpr uint8_t kControlCodePrefix = 5;

// The view switches that make invisible parts of a document visible.
struct ViewSwitches {
  bool showSpaces = false;  // soft and non-break spaces as visible glyphs
  bool showTabs = false;    // tabs and hard line ends marked
  bool showCodes = false;   // control codes shown instead of acted on
};

// What a rendered line is: a text line (or centred line), or a header or
// footer text, in which '%' stands for the page number.
struct RenderContext {
  const Ruler& ruler;
  const ViewSwitches& view;
  bool pageText = false;
  uint32_t pageNumber = 0;
};

// Renders `length` bytes into `buffer`, which is cleared first but keeps its
// attribute; attribute toggles leave their result in it.
void renderLine(const uint8_t* bytes, size_t length, const RenderContext& context, LineBuffer& buffer);

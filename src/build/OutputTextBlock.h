#pragma once

// The block of text that WM_OUTPUT_TEXT carries in its lParam: a field that is not
// used, the length of the text in bytes, and the text's first byte (no NUL needed).

#include <cstdint>

struct OutputTextBlock {
    std::uint32_t nReserved;
    std::uint32_t nLength;
    const char* pText;
};

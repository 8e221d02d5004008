// Sixel, as the terminal adapter writes it: rows of an image of palette indices as one sixel image
// in the 16 default colours, every pixel painted (black too), so that it covers whatever was there.
// Tested by decoding with a real decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SixelEncoder {
  public:
    // Rows first..last of `pixels` (width wide, row after row, indices below 16), appended to
    // `out` as one image that the terminal draws at the cursor.
    void Encode(const std::uint8_t* pixels, int width, int first, int last, std::string& out);

  private:
    std::vector<std::uint8_t> masks_;  // a band's six bits, per colour and column
};

// The colour register value of one palette channel: sixel takes whole percent.
int SixelPercent(std::uint8_t channel);

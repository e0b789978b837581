// Writes a frame read back from the driver as a PNG picture.
#pragma once
#include <string>
#include <vector>

// Pixels: Height rows of Width RGB byte triples, bottom row first (as glReadPixels gives
// them). False, with Err describing why, when the file cannot be written.
bool WritePng(const std::string& FileName, int Width, int Height,
              const std::vector<unsigned char>& Pixels, std::string& Err);

// Writes a frame read back from the driver as a PNG picture.
#pragma once
#include <string>
#include <vector>

// Pixels: Height rows of Width RGBA byte quadruples, top row first (as TDrevik::ReadFrame gives
// them); the picture keeps the colours and leaves the alpha out. False, with Err describing
// why, when the file cannot be written.
bool WritePng(const std::string& FileName, int Width, int Height,
              const std::vector<unsigned char>& Pixels, std::string& Err);

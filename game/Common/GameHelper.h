#pragma once

#include <string>

// Avatar URLs, whole-file loading and display texts of the game layer.
namespace Lumora {

// The signed-in platform whose avatar sizes differ.
constexpr int PLATFORM_TESSEL = 1;

// The avatar picture URL: base + "/HD" for hd; on the Tessel platform "/0"
// for big, else "/132" on Wi-Fi and "/64" otherwise; elsewhere "/140" for
// big, else "/100" on Wi-Fi and "/40" otherwise. The platform and the
// network are asked of the device (DeviceQueries).
std::string GetUrl(const std::string& base, bool big, bool hd);

// Reads the whole file into buffer when its size is below capacity; size
// receives the file's size. False when the file does not open or is too big.
bool LoadImgSrcData(const std::string& path, char* buffer, int capacity, int& size);

// The language table's UTF-8 text of key id | (group << 16) in the
// current language; "" when unknown or before the table is loaded.
std::string GetTranslation(unsigned long id, unsigned long group = 0);
std::string GetTranslation(const std::string& key);

} // namespace Lumora

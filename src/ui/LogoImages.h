#pragma once

#include <QImage>
#include <QString>

#include <string>
#include <string_view>

namespace vistrel {

// The largest logo kept in the cache, in pixels each way.
constexpr int kLogoCacheSize = 64;

// Decodes a fetched logo (PNG, JPEG, ICO, SVG or any other format the image plugins read) and
// scales it to fit kLogoCacheSize, as PNG bytes; empty when the bytes are no readable image. Safe
// on any thread.
std::string ScaleFetchedLogo(std::string_view bytes);

// Reads a kept logo and scales it with quality to fit a square of the given side; a null image
// when the file cannot be read. Safe on any thread.
QImage ReadKeptLogo(const QString& path, int side);

} // namespace vistrel

// File names held as UTF-8 text (the command line, messages, settings) and the paths they
// name. A path made from a plain std::string reads it in the system's narrow encoding, which on
// Windows is not UTF-8: a folder named "Démos" or "東京" would name another folder. These two
// read and write UTF-8 on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path utf8Path(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8Text(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

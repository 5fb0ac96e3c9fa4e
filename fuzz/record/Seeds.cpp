/*
 * Stores each seed unaltered as folder/target/name, creating missing folders first and replacing a
 * file already there by that name.
 */
#include "Seeds.h"

#include <fstream>

namespace zul::fuzz {

void Seeds::Write(std::string_view target, std::string_view name, std::string_view bytes) const {
  const std::filesystem::path where = folder / target;
  std::filesystem::create_directories(where);
  std::ofstream(where / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zul::fuzz

#include "support/core_fixture.hpp"

#include <stdexcept>

#include "nuvex-core/settings/download_dir_source.hpp"

namespace nuvex::core::manager::core::testing {

CoreHome CoreHome::make() {
  auto dir = nuvex::testing::fixtures::TempDir::create("core");
  if (!dir) throw std::runtime_error(dir.error());
  auto key = platform::KeyFileProtection::open(dir->path() / "key");
  if (!key) throw std::runtime_error(key.error());
  std::filesystem::path data = dir->path() / "data";
  return CoreHome{std::move(*dir), std::make_shared<platform::KeyFileProtection>(std::move(*key)), data};
}

CoreOptions CoreHome::options() const {
  CoreOptions o;
  o.data_dir = data;
  o.download_dir = settings::fixed_download_dir(dir.path() / "downloads");
  o.protection = protection;
  return o;
}

store::Store CoreHome::open_store() const {
  std::filesystem::create_directories(data);
  auto store = store::Store::open(data / "nuvex.db", protection);
  if (!store) throw std::runtime_error(store.error().message());
  return std::move(*store);
}

}  // namespace nuvex::core::manager::core::testing
